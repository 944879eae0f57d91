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

std::string Text(Bytes bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<unsigned char> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SpanReader, FieldsComeInOrderAndEachTakesItsBytes)
{
    const std::vector<unsigned char> record = BytesOf(std::string(
        "\x7F" "\x01\x02" "\x01\x02\x03\x04" "\x01\x02\x03\x04\x05\x06\x07\x08" "\x02\x01" "\x04\x03\x02\x01"
        "name\0" "\x03\0xyz" "\0\0\0\0" "\x02" "ab" "rest",
        42));
    SpanReader reader(record.data(), record.size());
    std::uint8_t byte = 0;
    std::uint16_t be16 = 0, le16 = 0;
    std::uint32_t be32 = 0, le32 = 0;
    std::uint64_t be64 = 0;
    Bytes name, prefixed, empty, small;
    ASSERT_TRUE(reader.TakeByte(byte));
    ASSERT_TRUE(reader.TakeBigEndian16(be16));
    ASSERT_TRUE(reader.TakeBigEndian32(be32));
    ASSERT_TRUE(reader.TakeBigEndian64(be64));
    ASSERT_TRUE(reader.TakeLittleEndian16(le16));
    ASSERT_TRUE(reader.TakeLittleEndian32(le32));
    ASSERT_TRUE(reader.TakeUntil(0, name));
    ASSERT_TRUE(reader.TakeLengthPrefixed(LengthField::LittleEndian16, 3, prefixed)); // the maximum itself
    ASSERT_TRUE(reader.TakeLengthPrefixed(LengthField::BigEndian32, 0, empty));
    ASSERT_TRUE(reader.TakeLengthPrefixed(LengthField::Byte, 2, small));
    EXPECT_EQ(reader.Offset(), 38u);
    EXPECT_EQ(reader.Remaining(), 4u);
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

// Each case starts one byte into its bytes ("P" taken first), so "where it was" is not the start.
TEST(SpanReader, ATakeThatFallsShortClearsItsOutputAndTakesNothing)
{
    static const unsigned char kSentinel[] = {'s', 'e', 't'};
    // Runs one take with its output set beforehand; gives the output's value (a span's size).
    using Take = bool (*)(SpanReader&, std::uint64_t& output);
    struct Case {
        const char* what;
        std::string bytes;
        Take take;
    };
    const Case cases[] = {
        {"a byte of none", "P",
         [](SpanReader& r, std::uint64_t& o) { std::uint8_t v = 9; const bool ok = r.TakeByte(v); o = v; return ok; }},
        {"a big-endian 16 of one byte", "P\x01",
         [](SpanReader& r, std::uint64_t& o) { std::uint16_t v = 9; const bool ok = r.TakeBigEndian16(v); o = v; return ok; }},
        {"a big-endian 32 of three bytes", "P\x01\x02\x03",
         [](SpanReader& r, std::uint64_t& o) { std::uint32_t v = 9; const bool ok = r.TakeBigEndian32(v); o = v; return ok; }},
        {"a big-endian 64 of seven bytes", "P1234567",
         [](SpanReader& r, std::uint64_t& o) { std::uint64_t v = 9; const bool ok = r.TakeBigEndian64(v); o = v; return ok; }},
        {"a little-endian 16 of one byte", "P\x01",
         [](SpanReader& r, std::uint64_t& o) { std::uint16_t v = 9; const bool ok = r.TakeLittleEndian16(v); o = v; return ok; }},
        {"a little-endian 32 of three bytes", "P\x01\x02\x03",
         [](SpanReader& r, std::uint64_t& o) { std::uint32_t v = 9; const bool ok = r.TakeLittleEndian32(v); o = v; return ok; }},
        {"bytes beyond the end", "Pab",
         [](SpanReader& r, std::uint64_t& o) { Bytes b = kSentinel; const bool ok = r.TakeBytes(3, b); o = b.size(); return ok; }},
        {"a count that would overflow an end offset", "Pab",
         [](SpanReader& r, std::uint64_t& o) { Bytes b = kSentinel; const bool ok = r.TakeBytes(SIZE_MAX, b); o = b.size(); return ok; }},
        {"a skip beyond the end", "Pab",
         [](SpanReader& r, std::uint64_t& o) { o = 0; return r.Skip(3); }},
        {"a stop byte that never comes", "Pab",
         [](SpanReader& r, std::uint64_t& o) { Bytes b = kSentinel; const bool ok = r.TakeUntil(0, b); o = b.size(); return ok; }},
        {"a length field cut", std::string("P\0\0\0", 4),
         [](SpanReader& r, std::uint64_t& o) {
             Bytes b = kSentinel;
             const bool ok = r.TakeLengthPrefixed(LengthField::BigEndian32, 100, b);
             o = b.size();
             return ok;
         }},
        {"a length above what follows", std::string("P\0\0\0\x03" "ab", 7),
         [](SpanReader& r, std::uint64_t& o) {
             Bytes b = kSentinel;
             const bool ok = r.TakeLengthPrefixed(LengthField::BigEndian32, 100, b);
             o = b.size();
             return ok;
         }},
        {"a length above the maximum", "P\x04\0abcd",
         [](SpanReader& r, std::uint64_t& o) {
             Bytes b = kSentinel;
             const bool ok = r.TakeLengthPrefixed(LengthField::LittleEndian16, 3, b);
             o = b.size();
             return ok;
         }},
        {"the largest length with no maximum", "P\xFF\xFF\xFF\xFFx",
         [](SpanReader& r, std::uint64_t& o) {
             Bytes b = kSentinel;
             const bool ok = r.TakeLengthPrefixed(LengthField::LittleEndian32, SIZE_MAX, b);
             o = b.size();
             return ok;
         }},
        {"a one-byte length above what follows", "P\x02" "a",
         [](SpanReader& r, std::uint64_t& o) {
             Bytes b = kSentinel;
             const bool ok = r.TakeLengthPrefixed(LengthField::Byte, 10, b);
             o = b.size();
             return ok;
         }},
        {"a big-endian 16 length above what follows", std::string("P\0\x02" "a", 4),
         [](SpanReader& r, std::uint64_t& o) {
             Bytes b = kSentinel;
             const bool ok = r.TakeLengthPrefixed(LengthField::BigEndian16, 10, b);
             o = b.size();
             return ok;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> bytes = BytesOf(c.bytes);
        SpanReader reader(bytes.data(), bytes.size());
        ASSERT_TRUE(reader.Skip(1));
        std::uint64_t output = 1;
        EXPECT_FALSE(c.take(reader, output));
        EXPECT_EQ(output, 0u);
        EXPECT_EQ(reader.Offset(), 1u);
        EXPECT_EQ(reader.Remaining(), bytes.size() - 1);
    }
}

} // namespace
