// Message lines and the small layout helpers of listing, action and transfer lines.
#pragma once

#include "dravo/console/TextColumns.h"
#include "foundation/TextClasses.h"

#include <cstdint>

// One message line: "Warning: " (level 1) or "ERROR: " (level 2) with its word in the heading
// colour, the text, a line feed, wrapped. Once the console has failed, this message and all later
// ones go to standard output in the ANSI code page without colours; nothing is raised then.
void PrintMessage(const widestring& text, int32_t level);

// The text shortened from the left to at most `width` columns of the console's screen, with `marker`
// in front when shortened (the marker's last `width` columns when it is that wide); empty for
// width <= 0. A text of more columns than characters may come out a column narrower.
widestring FormatColumns(const widestring& text, int32_t width, const widestring& marker);
// The same in the columns that `measure` gives.
widestring FitColumns(const widestring& text, int32_t width, const widestring& marker, ColumnMeasure measure);

// Puts the cursor `n` columns before the right edge on its row, for a status word of n characters.
void MoveCursorBack(uint32_t n);

// The value of the leading octal or decimal digits, modulo 2^32; 0 when there are none.
uint32_t ParseOctal(const char* text);
uint32_t ParseDecimal(const char* text);
