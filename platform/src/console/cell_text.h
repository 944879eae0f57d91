// Terminal text for cells: colour sequences from attributes, visible glyphs for control units,
// and the sanitised title. Nothing from a cell reaches the terminal as a control character.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::console {

// Appends the select-graphic-rendition sequence that shows `attribute` (Windows bit order:
// blue 1, green 2, red 4, intensity 8; the background in the next four bits).
void AppendAttribute(WORD attribute, std::string& out);
// The unit a cell shows: control units become their glyphs, surrogates U+FFFD.
char32_t ShownCharacter(char16_t unit);
// Appends the UTF-8 of the cell's shown character.
void AppendCellText(char16_t unit, std::string& out);
// The title sequence, control characters removed.
std::string TitleSequence(std::u16string_view title);

} // namespace platform::console
