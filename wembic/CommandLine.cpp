// Parsing the command-line arguments.
#include "wembic/CommandLine.h"

#include <cstdio>
#include <cstdlib>

namespace qlr {

unsigned ParsePortArgument(const char* text, PortRange range)
{
    unsigned value = 0;
    // Scanning stops at the first character that is no digit: "80x" reads as 80, while "abc" or an
    // empty text gives the fallback.
    if (std::sscanf(text, "%u", &value) != 1 || value < range.minimum || value > range.maximum)
        return range.fallback;
    return value;
}

SHORT ParseSizeArgument(const char* text) { return SHORT(std::atoi(text)); }

} // namespace qlr
