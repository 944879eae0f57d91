// Cells to terminal bytes.
#include "console/cell_text.h"

#include "codec/Utf16.h"
#include "codec/Utf8.h"

#include <terminal_columns.h>

namespace platform::console {
namespace {

// The console's glyphs of the units 0x00 to 0x1F.
constexpr char32_t kControlGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t kDeleteGlyph = U'\u2302';
// Shown in place of the units 0x80 to 0x9F, surrogates, and characters that do not take exactly
// one column.
constexpr char32_t kReplacement = U'\uFFFD';

// Windows colour bits (blue 1, green 2, red 4) to the terminal's (red 1, green 2, blue 4).
unsigned TerminalColour(unsigned windowsBits)
{
    // Green keeps its place while blue and red swap: Windows 6 (red and green) becomes 2 | 1 = 3,
    // and Windows 1 (blue) becomes 4.
    return ((windowsBits & 1u) << 2) | (windowsBits & 2u) | ((windowsBits & 4u) >> 2);
}

// 0x80 to 0x9F count too, since a terminal may act on them as on the escape sequences they
// abbreviate.
bool IsControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

// The cell's character in one column: a stand-in for one that the terminal gives more or none.
char32_t OneColumn(char16_t unit)
{
    const char32_t shown = ShownCharacter(unit);
    // The width is that of the shown glyph, not of the raw unit, so a control unit is measured as
    // the glyph that replaces it.
    return platform::TerminalColumns(shown) == 1 ? shown : kReplacement;
}

bool IsPair(const CHAR_INFO& leading, const CHAR_INFO& trailing)
{
    // Comparing under the whole mask means a cell with both marks is neither half. The units must
    // match as well, so a half whose partner was overwritten is not drawn across its neighbour.
    return (leading.Attributes & kHalfMarks) == COMMON_LVB_LEADING_BYTE
        && (trailing.Attributes & kHalfMarks) == COMMON_LVB_TRAILING_BYTE
        && leading.Char.UnicodeChar == trailing.Char.UnicodeChar;
}

} // namespace

void AppendAttribute(WORD attribute, std::string& out)
{
    const unsigned fg = TerminalColour(attribute & 7u);
    const unsigned bg = TerminalColour((attribute >> 4) & 7u);
    // The leading 0 resets everything, so underline or reverse video from the attribute before
    // does not linger. For 0x1E the result is 0;93;44: bright 90 + 3 on 40 + 4.
    out += "\x1b[0;";
    out += std::to_string(((attribute & FOREGROUND_INTENSITY) ? 90 : 30) + fg);
    out += ';';
    out += std::to_string(((attribute & BACKGROUND_INTENSITY) ? 100 : 40) + bg);
    if (attribute & COMMON_LVB_UNDERSCORE)
        out += ";4";
    if (attribute & COMMON_LVB_REVERSE_VIDEO)
        out += ";7";
    out += 'm';
}

char32_t ShownCharacter(char16_t unit)
{
    if (unit < 0x20)
        return kControlGlyphs[unit];
    if (unit == 0x7F)
        return kDeleteGlyph;
    // The lower controls have returned by now, so IsControl matches only 0x80 to 0x9F here. A
    // surrogate is half a character and has no UTF-8 form of its own.
    if (IsControl(unit) || codec::IsSurrogate(unit))
        return kReplacement;
    return unit;
}

void AppendCellText(char16_t unit, std::string& out) { codec::AppendUtf8(ShownCharacter(unit), out); }

void AppendShownColumns(const CHAR_INFO* cells, std::size_t count, std::vector<ShownColumn>& out)
{
    for (std::size_t x = 0; x < count; ++x) {
        // The marks are dropped, so columns that look alike compare equal however their cells were
        // marked.
        const WORD attribute = WORD(cells[x].Attributes & ~kHalfMarks);
        const char16_t unit = cells[x].Char.UnicodeChar;
        // A leading half in the last cell has no partner within `count` and is handled as a single
        // cell.
        if (x + 1 < count && IsPair(cells[x], cells[x + 1])) {
            const char32_t shown = ShownCharacter(unit);
            const bool wide = platform::TerminalColumns(shown) == 2;
            out.push_back({wide ? shown : OneColumn(unit), attribute});
            // A pair yields two columns for its two cells whether wide or not, so `count` cells
            // add exactly `count` entries and the positions after it stay aligned.
            out.push_back({wide ? kRightHalf : U' ', attribute});
            ++x;
            continue;
        }
        out.push_back({OneColumn(unit), attribute});
    }
}

void AppendColumnText(const ShownColumn& column, std::string& out)
{
    // The marker is 0, which cannot clash with a shown character because unit 0 is shown as a
    // space.
    if (column.character != kRightHalf)
        codec::AppendUtf8(column.character, out);
}

std::string TitleSequence(std::u16string_view title)
{
    std::string out = "\x1b]2;";
    for (char16_t unit : title)
        if (!IsControl(unit))
            codec::AppendUtf8(codec::IsSurrogate(unit) ? kReplacement : unit, out);
    out += '\a';
    return out;
}

} // namespace platform::console
