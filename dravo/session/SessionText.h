// Text helpers of the session's console lines: UTF-8 and ANSI bytes to console text, and text that
// came from the server made safe for the terminal before it reaches the console.
#pragma once

#include "dravo/console/UiConsole.h"
#include "foundation/TextClasses.h"

#include <string>
#include <vector>

// UTF-8 bytes as console text; invalid sequences become "?".
widestring WideFromUtf8(const std::string& bytes);
// Bytes in the ANSI code page as console text.
widestring WideFromAnsi(const std::string& bytes);
// What the server sent (UTF-8), with every control character but tab and line feed dropped, as
// console text.
widestring ServerText(const std::string& bytes);
// The decimal digits of a number as console text.
widestring WideNumber(uint64_t value);
// Appends text to a coloured text in the colour class from its first character on.
void AppendColoured(ColoredText& out, int32_t colour, const widestring& text);
// Appends an empty line's end, the title and its underline of "=" in the heading colour (class 2),
// then an empty line.
void AppendHeading(ColoredText& out, const widestring& title);
// The text cut for writing: each piece ends just after a line feed, or after 2000 characters.
std::vector<widestring> BannerPieces(const widestring& text);
