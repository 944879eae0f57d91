// The program's command line: port, description path, title, buffer and window sizes.
#pragma once

#include <windows.h>

#include <string>

namespace qlr {

constexpr int kArgumentCount = 8; // the program name and seven arguments

struct PortRange {
    unsigned minimum;
    unsigned maximum;
    unsigned fallback;
};

// An unsigned decimal scanned as "%u" when it lies within the range, else the range's fallback.
unsigned ParsePortArgument(const char* text, PortRange range);
// A size argument as atoi reads it, kept as a 16-bit value.
SHORT ParseSizeArgument(const char* text);

} // namespace qlr
