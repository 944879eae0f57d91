// The columns of the console's screen that texts take. On a console a wide character takes two (the
// console gives it two cells), every other character one; with output redirected or missing every
// character takes one, as the simulated screen holds a character a column.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// How many columns a character takes.
using ColumnMeasure = uint32_t (*)(WCHAR character);

// The measure of the console's screen as the output is now.
ColumnMeasure ScreenColumns();
// A console's cells: two for a wide character.
uint32_t ConsoleColumns(WCHAR character);
// A column a character.
uint32_t OneColumn(WCHAR character);

uint32_t TextColumns(std::u16string_view text, ColumnMeasure measure);
// Where the longest tail of `text` that takes at most `columns` columns starts.
size_t TailStart(std::u16string_view text, uint32_t columns, ColumnMeasure measure);
// The length of the longest head of `text` that takes at most `columns` columns.
size_t HeadLength(std::u16string_view text, uint32_t columns, ColumnMeasure measure);
