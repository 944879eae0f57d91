// The columns a terminal gives a character, and so the console cells it takes: the C library's widths
// under a UTF-8 locale, whatever the process's own locale is.
#pragma once

namespace platform {

// 2 for an East Asian wide or full-width character, 0 for a combining or other zero-width one, 1 for
// every other character (controls, surrogates and unassigned code points included: the console shows
// each as a glyph of one column).
int TerminalColumns(char32_t character);

// The cells WriteConsole gives a UTF-16 unit: 2 for a wide character (its leading and its trailing
// half), 1 for every other unit.
int ConsoleCells(char16_t unit);

} // namespace platform
