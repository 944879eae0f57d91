// Byte-order marks: U+FEFF at the start of text, as UTF-8 (EF BB BF) or as one UTF-16 unit in
// either order (FF FE little-endian, FE FF big-endian).
#pragma once

#include <cstddef>
#include <string_view>

namespace codec {

constexpr char32_t kByteOrderMark = 0xFEFF;

inline constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
inline constexpr unsigned char kUtf16LittleMark[] = {0xFF, 0xFE};
inline constexpr unsigned char kUtf16BigMark[] = {0xFE, 0xFF};

enum class MarkedEncoding { None, Utf8, Utf16Little, Utf16Big };

struct ByteOrderMark {
    MarkedEncoding encoding;
    std::size_t length; // of the mark; 0 with None
};

// The mark the count bytes start with; {None, 0} when they start with none.
ByteOrderMark MatchByteOrderMark(const unsigned char* bytes, std::size_t count);

inline ByteOrderMark MatchByteOrderMark(std::string_view bytes)
{
    return MatchByteOrderMark(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The count bytes (at least one) are fewer than a mark has and agree with its start: more bytes
// may complete it.
bool CouldBeByteOrderMarkStart(const unsigned char* bytes, std::size_t count);

} // namespace codec
