// The span reader: fields in order, and every way a take can fall short.
#include "codec/SpanReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using codec::LengthField;
using codec::SpanReader;
using Bytes = SpanReader::Bytes;

// Copies the bytes out of the view, so the result can be compared with a literal and no longer
// depends on the buffer.
std::string Text(Bytes bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<unsigned char> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SpanReader, FieldsComeInOrderAndEachTakesItsBytes)
{
    // The length 42 is passed because the record holds zero bytes, at the first of which a plain
    // literal would end. The numbers fill 21 bytes, "name" and its stop byte 5, the prefixed "xyz"
    // 5, the empty field 4, the prefixed "ab" 3 and "rest" 4.
    const std::vector<unsigned char> record = BytesOf(std::string(
        "\x7F" "\x01\x02" "\x01\x02\x03\x04" "\x01\x02\x03\x04\x05\x06\x07\x08" "\x02\x01" "\x04\x03\x02\x01"
        "name\0" "\x03\0xyz" "\0\0\0\0" "\x02" "ab" "rest",
        42));
    // The reader and every Bytes taken from it are views into record, which must stay alive and
    // unchanged until the last comparison.
    SpanReader reader(record.data(), record.size());
    std::uint8_t byte = 0;
    std::uint16_t be16 = 0, le16 = 0;
    std::uint32_t be32 = 0, le32 = 0;
    std::uint64_t be64 = 0;
    Bytes name, prefixed, empty, small;
    // These are assertions that end the test, since each take starts where the one before stopped:
    // after one failure the later fields would be read from the wrong place.
    ASSERT_TRUE(reader.TakeByte(byte));
    ASSERT_TRUE(reader.TakeBigEndian16(be16));
    ASSERT_TRUE(reader.TakeBigEndian32(be32));
    ASSERT_TRUE(reader.TakeBigEndian64(be64));
    ASSERT_TRUE(reader.TakeLittleEndian16(le16));
    ASSERT_TRUE(reader.TakeLittleEndian32(le32));
    ASSERT_TRUE(reader.TakeUntil(0, name));
    ASSERT_TRUE(reader.TakeLengthPrefixed(LengthField::LittleEndian16, 3, prefixed)); // the maximum itself
    // A length of zero under a maximum of zero is a success with an empty span, and its four
    // length bytes are still taken.
    ASSERT_TRUE(reader.TakeLengthPrefixed(LengthField::BigEndian32, 0, empty));
    ASSERT_TRUE(reader.TakeLengthPrefixed(LengthField::Byte, 2, small));
    // 21 + 5 + 5 + 4 + 3 = 38: the stop byte and the length fields count as taken, though they are
    // in no output.
    EXPECT_EQ(reader.Offset(), 38u);
    EXPECT_EQ(reader.Remaining(), 4u);
    // Rest leaves the reader where it is, so TakeRest after it must give the same four bytes.
    EXPECT_EQ(Text(reader.Rest()), "rest");
    EXPECT_EQ(Text(reader.TakeRest()), "rest");
    EXPECT_TRUE(reader.AtEnd());

    EXPECT_EQ(byte, 0x7F);
    EXPECT_EQ(be16, 0x0102);
    EXPECT_EQ(be32, 0x01020304u);
    EXPECT_EQ(be64, 0x0102030405060708u);
    EXPECT_EQ(le16, 0x0102);
    EXPECT_EQ(le32, 0x01020304u);
    EXPECT_EQ(Text(name), "name");
    EXPECT_EQ(Text(prefixed), "xyz");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(Text(small), "ab");
}

// Not empty, so that a size of 0 after a failed take shows that the take cleared its output.
const unsigned char kSentinel[] = {'s', 'e', 't'};

// A take of a number, its output set beforehand; gives the output.
template <class Value, bool (SpanReader::*take)(Value&)>
bool TakeNumber(SpanReader& reader, std::uint64_t& output)
{
    // Any value but 0 would do: it must differ from the 0 that a failed take leaves.
    Value value = 9;
    const bool ok = (reader.*take)(value);
    // Widening to 64 bits gives takes of every width one signature, so that they fit in one table.
    output = value;
    return ok;
}

// A take of bytes, its output set beforehand; gives the output's size.
template <bool (*take)(SpanReader&, Bytes&)>
bool TakeSpan(SpanReader& reader, std::uint64_t& output)
{
    Bytes bytes = kSentinel;
    const bool ok = take(reader, bytes);
    output = bytes.size();
    return ok;
}

// The field and the maximum are template arguments, so each combination is a plain function that
// can itself be an argument of TakeSpan.
template <LengthField field, std::size_t maximum>
bool TakePrefixed(SpanReader& reader, Bytes& bytes)
{
    return reader.TakeLengthPrefixed(field, maximum, bytes);
}

template <std::size_t count>
bool TakeCount(SpanReader& reader, Bytes& bytes)
{
    return reader.TakeBytes(count, bytes);
}

bool TakeToZero(SpanReader& reader, Bytes& bytes) { return reader.TakeUntil(0, bytes); }

bool SkipThree(SpanReader& reader, std::uint64_t& output)
{
    // Skip has no output to clear; the 0 satisfies the check that all the cases share.
    output = 0;
    return reader.Skip(3);
}

// Each case starts one byte into its bytes ("P" taken first), so "where it was" is not the start.
TEST(SpanReader, ATakeThatFallsShortClearsItsOutputAndTakesNothing)
{
    using Take = bool (*)(SpanReader&, std::uint64_t& output);
    struct Case {
        const char* what;
        std::string bytes;
        Take take;
    };
    // With the offset at 1, a count of SIZE_MAX would make offset + count wrap to 0, which a
    // comparison with the size would let through. In "a length above what follows" the four-byte
    // field reads 3 and two bytes follow; the field must be given back too, so the offset stays 1
    // and not 5.
    const Case cases[] = {
        {"a byte of none", "P", TakeNumber<std::uint8_t, &SpanReader::TakeByte>},
        {"a big-endian 16 of one byte", "P\x01", TakeNumber<std::uint16_t, &SpanReader::TakeBigEndian16>},
        {"a big-endian 32 of three bytes", "P\x01\x02\x03", TakeNumber<std::uint32_t, &SpanReader::TakeBigEndian32>},
        {"a big-endian 64 of seven bytes", "P1234567", TakeNumber<std::uint64_t, &SpanReader::TakeBigEndian64>},
        {"a little-endian 16 of one byte", "P\x01", TakeNumber<std::uint16_t, &SpanReader::TakeLittleEndian16>},
        {"a little-endian 32 of three bytes", "P\x01\x02\x03", TakeNumber<std::uint32_t, &SpanReader::TakeLittleEndian32>},
        {"bytes beyond the end", "Pab", TakeSpan<TakeCount<3>>},
        {"a count that would overflow an end offset", "Pab", TakeSpan<TakeCount<SIZE_MAX>>},
        {"a skip beyond the end", "Pab", SkipThree},
        {"a stop byte that never comes", "Pab", TakeSpan<TakeToZero>},
        {"a length field cut", std::string("P\0\0\0", 4), TakeSpan<TakePrefixed<LengthField::BigEndian32, 100>>},
        {"a length above what follows", std::string("P\0\0\0\x03" "ab", 7),
         TakeSpan<TakePrefixed<LengthField::BigEndian32, 100>>},
        {"a length above the maximum", "P\x04\0abcd", TakeSpan<TakePrefixed<LengthField::LittleEndian16, 3>>},
        {"the largest length with no maximum", "P\xFF\xFF\xFF\xFFx",
         TakeSpan<TakePrefixed<LengthField::LittleEndian32, SpanReader::kNoMaximum>>},
        {"a one-byte length above what follows", "P\x02" "a", TakeSpan<TakePrefixed<LengthField::Byte, 10>>},
        {"a big-endian 16 length above what follows", std::string("P\0\x02" "a", 4),
         TakeSpan<TakePrefixed<LengthField::BigEndian16, 10>>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A named vector owns the bytes for the whole pass, because the reader only views them.
        const std::vector<unsigned char> bytes = BytesOf(c.bytes);
        SpanReader reader(bytes.data(), bytes.size());
        ASSERT_TRUE(reader.Skip(1));
        // Starts at 1 so that a take function that never set it would fail the check for 0.
        std::uint64_t output = 1;
        EXPECT_FALSE(c.take(reader, output));
        EXPECT_EQ(output, 0u);
        EXPECT_EQ(reader.Offset(), 1u);
        EXPECT_EQ(reader.Remaining(), bytes.size() - 1);
    }
}

} // namespace
