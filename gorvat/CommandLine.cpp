// The command line's numbers.
#include "gorvat/CommandLine.h"

#include <algorithm>
#include <cstdint>

namespace xol {
namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at text, saturated at `limit`; false when there is none.
bool ReadDigits(const char*& text, std::uint64_t limit, std::uint64_t& value)
{
    if (!IsDigit(*text))
        return false;
    value = 0;
    // Clamping at every digit keeps the product far below 64 bits however long the number is,
    // while the loop still passes over all its digits.
    for (; IsDigit(*text); ++text)
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(*text - '0'), limit);
    return true;
}

} // namespace

unsigned ParsePortArgument(const char* text, PortRange range)
{
    while (IsBlank(*text))
        ++text;
    std::uint64_t value = 0;
    if (*text == '+')
        ++text;
    // The limit lies above any unsigned maximum, so a huge number falls out of range instead of
    // wrapping into it: 4294967376 is 2^32 + 80 but is not taken as port 80.
    if (ReadDigits(text, std::uint64_t(1) << 32, value) && value >= range.minimum && value <= range.maximum)
        return unsigned(value);
    return std::min(range.defaultValue, range.maximum);
}

WORD ParseSizeArgument(const char* text)
{
    constexpr std::uint64_t kIntLimit = 0x80000000u;
    while (IsBlank(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    std::uint64_t value = 0;
    // The negative side reaches one further, to 2^31, as in a 32-bit int.
    if (!ReadDigits(text, negative ? kIntLimit : kIntLimit - 1, value))
        return 0;
    // Unsigned subtraction wraps, so the low 16 bits are those of the two's complement value: -1
    // gives 0xFFFF and 65537 gives 1.
    return WORD((negative ? (std::uint64_t(0) - value) : value) & 0xFFFF);
}

ViewerArguments ReadArguments(char* argv[])
{
    return ViewerArguments{
        ParsePortArgument(argv[1], PortRange{1, 65535, 0}),
        argv[2],
        COORD{SHORT(ParseSizeArgument(argv[3])), SHORT(ParseSizeArgument(argv[4]))},
        COORD{SHORT(ParseSizeArgument(argv[5])), SHORT(ParseSizeArgument(argv[6]))},
    };
}

} // namespace xol
