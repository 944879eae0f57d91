// The viewer's command line: port, console title, buffer width and height, window width and height.
#pragma once

#include <windows.h>

#include <string>

namespace xol {

constexpr int kArgumentCount = 7; // the program and its six arguments

struct PortRange {
    unsigned minimum;
    unsigned maximum;
    unsigned defaultValue;
};

// Leading blanks, then decimal digits up to the first other character. A number inside the range
// is returned; any other, and text that starts with no digit, gives the default (capped at the maximum).
unsigned ParsePortArgument(const char* text, PortRange range);

// A decimal integer as atoi reads it (text that is not a number gives 0), taken as a 16-bit value.
// Values beyond the integer range saturate instead of overflowing.
WORD ParseSizeArgument(const char* text);

struct ViewerArguments {
    unsigned port;
    std::string title; // in the ANSI code page
    COORD bufferSize;
    COORD windowSize;
};

// argv must hold kArgumentCount entries.
ViewerArguments ReadArguments(char* argv[]);

} // namespace xol
