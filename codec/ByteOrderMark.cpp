/*
 * Compares the start of a buffer with a table of known marks, for a full match or for a beginning
 * that more input could complete.
 */
#include "codec/ByteOrderMark.h"

#include <algorithm>
#include <span>

namespace codec {
namespace {

struct KnownMark {
    std::span<const unsigned char> bytes;
    MarkedEncoding encoding;
};

// No mark is the start of another, so the order does not affect the result.
constexpr KnownMark kMarks[] = {
    {kUtf8Mark, MarkedEncoding::Utf8},
    {kUtf16LittleMark, MarkedEncoding::Utf16Little},
    {kUtf16BigMark, MarkedEncoding::Utf16Big},
};

} // namespace

ByteOrderMark MatchByteOrderMark(const unsigned char* bytes, std::size_t count)
{
    // The size test comes first, as std::equal would read past a shorter buffer.
    for (const KnownMark& mark : kMarks)
        if (count >= mark.bytes.size() && std::equal(mark.bytes.begin(), mark.bytes.end(), bytes))
            return {mark.encoding, mark.bytes.size()};
    return {MarkedEncoding::None, 0};
}

// EF BB qualifies; the complete FF FE does not.
bool CouldBeByteOrderMarkStart(const unsigned char* bytes, std::size_t count)
{
    return count > 0 && std::any_of(std::begin(kMarks), std::end(kMarks), [&](const KnownMark& mark) {
               return count < mark.bytes.size() && std::equal(bytes, bytes + count, mark.bytes.begin());
           });
}

} // namespace codec
