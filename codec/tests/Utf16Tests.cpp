// UTF-16: surrogate pairs, units to and from bytes in either order, and the odd-byte rules.
#include "codec/ByteStream.h"
#include "codec/Utf16.h"

#include <cryptopp/queue.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using codec::ByteOrder;
using codec::OddUtf16Byte;

struct ShortUtf16Input : std::runtime_error {
    ShortUtf16Input() : std::runtime_error("short") {}
};

[[noreturn]] void RaiseShortUtf16Input() { throw ShortUtf16Input(); }

// Encodes behind an "x" already in the container, which shows that AppendUtf16 adds to the end and
// that its count covers only the units it added. The "x" is cut off again, so a refused code point
// gives an empty string.
std::u16string Encode(char32_t codePoint)
{
    std::u16string units = u"x";
    const std::size_t count = codec::AppendUtf16(codePoint, units);
    EXPECT_EQ(count, units.size() - 1);
    return units.substr(1);
}

TEST(Utf16, CodePointsSplitIntoPairsAndJoinBack)
{
    // FFFF and 10000 are the two sides of the step from one unit to two, 10FFFF and 110000 those
    // of the upper limit. For 1F600 the offset is F600: its upper bits, 3D, give D83D, and its low
    // ten bits, 200, give DE00.
    const struct { char32_t codePoint; std::u16string units; } cases[] = {
        {U'A', u"A"},
        {0xFFFF, u"\xFFFF"},
        {0xD800, u"\xD800"}, // a surrogate as itself
        {0x10000, u"\xD800\xDC00"},
        {0x1F600, u"\xD83D\xDE00"},
        {0x10FFFF, u"\xDBFF\xDFFF"},
        {0x110000, u""},
    };
    for (const auto& c : cases) {
        // The code point is printed as an integer, since streams do not print a char32_t as a
        // character.
        EXPECT_EQ(Encode(c.codePoint), c.units) << std::hex << std::uint32_t{c.codePoint};
        // Only a pair can be joined; the other cases have one unit or none, and c.units[1] would
        // not be a second half.
        if (c.units.size() == 2) {
            EXPECT_EQ(codec::JoinSurrogates(c.units[0], c.units[1]), c.codePoint);
        }
    }
}

TEST(Utf16, ReadingTellsPairsFromLoneSurrogates)
{
    // A pair needs the high half first, so a low one followed by a high one is lone. The high
    // surrogate and the "A" are separate literals because A is a hex digit and would extend the
    // escape.
    const struct { const char* what; std::u16string units; std::size_t length; char32_t codePoint; bool lone; } cases[] = {
        {"a unit", u"Ab", 1, U'A', false},
        {"a pair", u"\xD83D\xDE00", 2, 0x1F600, false},
        {"a high surrogate before a unit", u"\xD83D" u"A", 1, 0xD83D, true},
        {"a high surrogate at the end", u"\xD83D", 1, 0xD83D, true},
        {"a low surrogate first", u"\xDE00\xD83D", 1, 0xDE00, true},
        {"two high surrogates", u"\xD800\xD800", 1, 0xD800, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const codec::Utf16Char read = codec::ReadUtf16(c.units.data(), c.units.size());
        EXPECT_EQ(read.length, c.length);
        EXPECT_EQ(read.codePoint, c.codePoint);
        EXPECT_EQ(read.lone, c.lone);
    }
}

TEST(Utf16, BytesInEitherOrderAndTheRulesForAnOddByte)
{
    struct Case {
        const char* what;
        std::string bytes;
        ByteOrder order;
        OddUtf16Byte odd;
        bool accepted;
        std::u16string units; // appended after "x"
    };
    // The character = is the byte 3D, so 3D D8 in little-endian order is the unit D83D, and 00 DE
    // is DE00. With a single byte no whole unit is read, and the replacement is all that is
    // appended.
    const Case cases[] = {
        {"little-endian", std::string("A\0=\xD8\0\xDE", 6), ByteOrder::Little, OddUtf16Byte::Refuse, true, u"xA\xD83D\xDE00"},
        {"big-endian", std::string("\0A\xD8=\xDE\0", 6), ByteOrder::Big, OddUtf16Byte::Refuse, true, u"xA\xD83D\xDE00"},
        {"no bytes", "", ByteOrder::Little, OddUtf16Byte::Refuse, true, u"x"},
        {"an odd byte refused", std::string("A\0B", 3), ByteOrder::Little, OddUtf16Byte::Refuse, false, u"x"},
        {"an odd byte dropped", std::string("A\0B", 3), ByteOrder::Little, OddUtf16Byte::Drop, true, u"xA"},
        {"an odd byte replaced", std::string("\0AB", 3), ByteOrder::Big, OddUtf16Byte::Replace, true, u"xA\xFFFD"},
        {"one byte alone replaced", "B", ByteOrder::Big, OddUtf16Byte::Replace, true, u"x\xFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The "x" shows that decoding appends; after a refusal it must stand alone, even where a
        // whole unit came before the odd byte.
        std::u16string units = u"x";
        EXPECT_EQ(codec::DecodeUtf16Bytes(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                                          c.order, c.odd, units),
                  c.accepted);
        EXPECT_EQ(units, c.units);
        // Encoding gives back the input only when its length is even: a dropped byte is gone, and
        // a replaced one would come back as the two bytes of U+FFFD.
        if (c.accepted && c.bytes.size() % 2 == 0) {
            std::string bytes;
            codec::EncodeUtf16Bytes(std::u16string_view(units).substr(1), c.order, bytes);
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

TEST(Utf16, StreamUnitsRoundTripAndAShortSourceCallsTheHookFirst)
{
    CryptoPP::ByteQueue queue;
    codec::PutUtf16(queue, u"\xD83D\xDE00z", ByteOrder::Big);
    // FEFF is the byte-order mark, yet it must travel as an ordinary unit: the order comes from
    // the argument alone.
    codec::PutUtf16(queue, u"\xFEFF", ByteOrder::Little);
    // Three units and one unit, at two bytes each.
    EXPECT_EQ(queue.MaxRetrievable(), 8u);
    std::u16string units;
    codec::TakeUtf16(queue, 3, ByteOrder::Big, units, RaiseShortUtf16Input);
    EXPECT_EQ(units, u"\xD83D\xDE00z");
    codec::TakeUtf16(queue, 1, ByteOrder::Little, units, RaiseShortUtf16Input);
    // The second take adds to the three units of the first instead of replacing them.
    EXPECT_EQ(units, u"\xD83D\xDE00z\xFEFF");

    queue.Put(reinterpret_cast<const CryptoPP::byte*>("abc"), 3);
    // Two units need four bytes and three are left; the count that follows shows that none of them
    // was taken.
    EXPECT_THROW(codec::TakeUtf16(queue, 2, ByteOrder::Little, units, RaiseShortUtf16Input), ShortUtf16Input);
    EXPECT_EQ(queue.MaxRetrievable(), 3u);
    // A count whose byte count would overflow is refused by the same check.
    EXPECT_THROW(codec::TakeUtf16(queue, SIZE_MAX, ByteOrder::Little, units, RaiseShortUtf16Input), ShortUtf16Input);
    // Still the four units of the successful takes: neither refused take changed the container.
    EXPECT_EQ(units.size(), 4u);
}

} // namespace
