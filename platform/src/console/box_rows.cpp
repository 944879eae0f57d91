// Message box rows: a frame of box-drawing characters, one blank inside each side.
#include "console/box_rows.h"

#include <algorithm>

namespace platform::console {
namespace {

// Lays out a message box as equally wide rows of text. BoxRows has Lines filter and break the
// caption and the text, takes the longest line as the inner width, and builds the frame with Rule
// and Framed. Nothing here draws; an empty result tells the caller that the box does not fit.
constexpr std::size_t kFrameWidth = 4; // a border and a blank on each side

bool IsShown(char16_t unit) { return unit >= 0x20 && !(unit >= 0x7F && unit <= 0x9F); }

// The text's lines of shown characters, each at most `width` wide.
std::vector<std::u16string> Lines(std::u16string_view text, std::size_t width)
{
    std::vector<std::u16string> lines(1);
    for (char16_t unit : text) {
        if (unit == u'\n') {
            lines.emplace_back();
            continue;
        }
        if (unit != u'\t' && !IsShown(unit))
            continue;
        // Breaks just before a character that no longer fits, so a line of exactly the full width
        // adds no empty one: abcde at width 2 gives ab, cd, e.
        if (lines.back().size() == width)
            lines.emplace_back();
        lines.back() += unit == u'\t' ? u' ' : unit;
    }
    // A word followed by a line end is one line, while empty text keeps its single empty line.
    if (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::u16string Rule(char16_t left, char16_t right, std::size_t inner)
{
    // inner + 2 spans the blanks beside the text, so a rule is as wide as a framed line.
    return left + std::u16string(inner + 2, u'\u2500') + right;
}

std::u16string Framed(const std::u16string& line, std::size_t inner)
{
    return u"\u2502 " + line + std::u16string(inner - line.size(), u' ') + u" \u2502";
}

} // namespace

std::vector<std::u16string> BoxRows(std::u16string_view caption, std::u16string_view text, COORD screen)
{
    if (screen.X <= SHORT(kFrameWidth))
        return {};
    const std::size_t width = std::size_t(screen.X) - kFrameWidth;
    const std::vector<std::u16string> captionLines = Lines(caption, width);
    const std::vector<std::u16string> textLines = Lines(text, width);
    std::size_t inner = 0;
    for (const auto* lines : {&captionLines, &textLines})
        for (const std::u16string& line : *lines)
            inner = std::max(inner, line.size());
    // The 3 counts the top, middle and bottom rules: one caption line and two text lines need 6
    // rows.
    if (captionLines.size() + textLines.size() + 3 > std::size_t(std::max<SHORT>(screen.Y, 0)))
        return {};
    std::vector<std::u16string> rows{Rule(u'\u250C', u'\u2510', inner)};
    for (const std::u16string& line : captionLines)
        rows.push_back(Framed(line, inner));
    rows.push_back(Rule(u'\u251C', u'\u2524', inner));
    for (const std::u16string& line : textLines)
        rows.push_back(Framed(line, inner));
    rows.push_back(Rule(u'\u2514', u'\u2518', inner));
    return rows;
}

} // namespace platform::console
