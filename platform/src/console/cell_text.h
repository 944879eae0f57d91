// Terminal text for cells: colour sequences from attributes, visible glyphs for control units,
// each cell in exactly one terminal column, and the sanitised title. Nothing from a cell reaches the
// terminal as a control character, and no character drawn covers another.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::console {

// Appends the select-graphic-rendition sequence that shows `attribute` (Windows bit order:
// blue 1, green 2, red 4, intensity 8; the background in the next four bits).
void AppendAttribute(WORD attribute, std::string& out);
// The unit a cell shows: control units become their glyphs, surrogates U+FFFD.
char32_t ShownCharacter(char16_t unit);
// Appends the UTF-8 of the cell's shown character.
void AppendCellText(char16_t unit, std::string& out);

// The marks of a double-width character's two cells.
constexpr WORD kHalfMarks = COMMON_LVB_LEADING_BYTE | COMMON_LVB_TRAILING_BYTE;

// What one terminal column shows.
struct ShownColumn {
    char32_t character; // kRightHalf: the column is covered by the wide character before it
    WORD attribute;     // without the half marks
    bool operator==(const ShownColumn&) const = default;
};
constexpr char32_t kRightHalf = 0;

// The columns that `count` cells show, a column a cell: a wide character whole across its cell and
// the next where the two are marked as its leading and trailing half; a narrow character so marked
// followed by a blank; every other cell its shown character when that takes one column, else a
// stand-in of one column.
void AppendShownColumns(const CHAR_INFO* cells, std::size_t count, std::vector<ShownColumn>& out);
// Appends the UTF-8 of a column (nothing for a right half).
void AppendColumnText(const ShownColumn& column, std::string& out);
// The title sequence, control characters removed.
std::string TitleSequence(std::u16string_view title);

} // namespace platform::console
