// Byte-order marks: which mark bytes start with, and a start that more bytes could complete.
#include "codec/ByteOrderMark.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec::MarkedEncoding;

TEST(ByteOrderMark, TheMarkTheBytesStartWith)
{
    // The strings "\xEF\xBB\xBF" and "a" are separate literals because a hex escape would take the
    // a as one more digit. FF FE 00 00 is given its length since a plain literal would end at the
    // first zero; it is also the UTF-32 little-endian mark, and here it must count as the two-byte
    // UTF-16 one.
    const struct { std::string bytes; MarkedEncoding encoding; std::size_t length; } cases[] = {
        {"\xEF\xBB\xBF" "a", MarkedEncoding::Utf8, 3},
        {"\xEF\xBB\xBF", MarkedEncoding::Utf8, 3},
        {"\xFF\xFE", MarkedEncoding::Utf16Little, 2},
        {std::string("\xFF\xFE\0\0", 4), MarkedEncoding::Utf16Little, 2},
        {"\xFE\xFF" "x", MarkedEncoding::Utf16Big, 2},
        {"\xEF\xBB", MarkedEncoding::None, 0},
        {"\xEF\xBB\xBE", MarkedEncoding::None, 0},
        {"a\xEF\xBB\xBF", MarkedEncoding::None, 0},
        {"\xFE", MarkedEncoding::None, 0},
        {"", MarkedEncoding::None, 0},
    };
    for (const auto& c : cases) {
        const codec::ByteOrderMark mark = codec::MatchByteOrderMark(c.bytes);
        EXPECT_EQ(mark.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(mark.length, c.length) << c.bytes;
    }
}

TEST(ByteOrderMark, AStartThatMoreBytesCouldComplete)
{
    // True is expected just for a proper, non-empty prefix of a mark: EF BC already departs from
    // EF BB BF, and no bytes at all are no start.
    const struct { std::string bytes; bool couldBe; } cases[] = {
        {"\xEF", true}, {"\xEF\xBB", true}, {"\xFF", true}, {"\xFE", true},
        {"\xEF\xBB\xBF", false}, // complete already
        {"\xFF\xFE", false},
        {"\xEF\xBC", false},
        {"a", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codec::CouldBeByteOrderMarkStart(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
                  c.couldBe)
            << c.bytes;
}

} // namespace
