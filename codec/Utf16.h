// UTF-16: surrogate pairs split and joined, code units to and from bytes in either byte order.
// A lone surrogate (a high one not followed by a low one, or a low one alone) is reported, never
// repaired here: keeping, replacing or refusing it is the caller's rule, and so is what becomes of
// an odd byte at the end of UTF-16 bytes (OddUtf16Byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codec {

constexpr char16_t kUtf16Replacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

enum class ByteOrder { Little, Big };

constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

struct SurrogatePair {
    char16_t high, low;
};

// The pair of a code point from U+10000 to U+10FFFF.
constexpr SurrogatePair SplitSurrogates(char32_t codePoint)
{
    const char32_t offset = codePoint - kFirstSupplementary;
    return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

// The code point of a high and a low surrogate.
constexpr char32_t JoinSurrogates(char16_t high, char16_t low)
{
    return kFirstSupplementary + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

// Writes the one or two units of a code point up to U+10FFFF (a surrogate as itself) and returns
// their number; 0 for a larger value.
std::size_t EncodeUtf16(char32_t codePoint, char16_t* out);

// Appends what EncodeUtf16 writes to a container of units (std::u16string, ...); returns their number.
template <class Units>
std::size_t AppendUtf16(char32_t codePoint, Units& out)
{
    char16_t units[2];
    const std::size_t count = EncodeUtf16(codePoint, units);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(units[i]);
    return count;
}

struct Utf16Char {
    std::size_t length; // 1 or 2 units
    char32_t codePoint; // a lone surrogate is its own value
    bool lone;          // a surrogate that is not half of a pair
};

// The character at the start of the count units (count >= 1).
Utf16Char ReadUtf16(const char16_t* units, std::size_t count);

// One unit from or to two bytes in the given order.
inline char16_t LoadUtf16(const unsigned char* p, ByteOrder order)
{
    return order == ByteOrder::Little ? static_cast<char16_t>(p[0] | p[1] << 8) : static_cast<char16_t>(p[0] << 8 | p[1]);
}

inline void StoreUtf16(unsigned char* p, char16_t unit, ByteOrder order)
{
    const auto low = static_cast<unsigned char>(unit);
    const auto high = static_cast<unsigned char>(unit >> 8);
    p[order == ByteOrder::Little ? 0 : 1] = low;
    p[order == ByteOrder::Little ? 1 : 0] = high;
}

// What DecodeUtf16Bytes does with a last byte that makes no unit.
enum class OddUtf16Byte {
    Refuse,  // the bytes are refused
    Drop,    // the byte is left out
    Replace, // the byte is one U+FFFD
};

// Appends the units of count bytes to a container of units. False, with nothing appended, when the
// count is odd and the rule refuses the odd byte.
template <class Units>
bool DecodeUtf16Bytes(const unsigned char* bytes, std::size_t count, ByteOrder order, OddUtf16Byte odd, Units& out)
{
    const bool oddByte = count % 2 != 0;
    if (oddByte && odd == OddUtf16Byte::Refuse)
        return false;
    for (std::size_t at = 0; at + 1 < count; at += 2)
        out.push_back(LoadUtf16(bytes + at, order));
    if (oddByte && odd == OddUtf16Byte::Replace)
        out.push_back(kUtf16Replacement);
    return true;
}

// Appends the bytes of the units to a container of bytes (std::string, std::vector<unsigned char>, ...).
template <class Bytes>
void EncodeUtf16Bytes(std::u16string_view units, ByteOrder order, Bytes& out)
{
    for (const char16_t unit : units) {
        unsigned char bytes[2];
        StoreUtf16(bytes, unit, order);
        out.insert(out.end(), bytes, bytes + sizeof bytes);
    }
}

} // namespace codec
