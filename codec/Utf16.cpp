/*
 * Writes a code point as one or two UTF-16 units and reads the character at the front of units,
 * leaving pair arithmetic and range tests to the header.
 */
#include "codec/Utf16.h"

namespace codec {

std::size_t EncodeUtf16(char32_t codePoint, char16_t* out)
{
    if (codePoint > kLastCodePoint)
        return 0;
    if (codePoint < kFirstSupplementary) {
        out[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    const SurrogatePair pair = SplitSurrogates(codePoint);
    out[0] = pair.high;
    out[1] = pair.low;
    return 2;
}

Utf16Char ReadUtf16(const char16_t* units, std::size_t count)
{
    const char16_t first = units[0];
    if (!IsSurrogate(first))
        return {1, first, false};
    // count is tested before units[1], which does not exist when a high surrogate ends the input.
    if (IsHighSurrogate(first) && count > 1 && IsLowSurrogate(units[1]))
        return {2, JoinSurrogates(first, units[1]), false};
    return {1, first, true};
}

} // namespace codec
