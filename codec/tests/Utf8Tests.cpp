// The UTF-8 decoder: one table of well-formed sequences, the two other framings, and each rule for what is not.
#include "codec/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using codec::MalformedUtf8;

// Collects every decoded code point in order and returns them only if the decoder reports success.
// Under Refuse a failure gives no value, and whatever was already collected is dropped with it.
std::optional<std::u32string> Decode(std::string_view text, MalformedUtf8 rule)
{
    std::u32string out;
    if (!codec::DecodeUtf8(text, rule, [&out](char32_t c) { out += c; }))
        return std::nullopt;
    return out;
}

// The rule is fixed to ReplaceSubpart and the decoder's result is not looked at, so the framings
// are told apart only by the text they give.
std::u32string DecodeSequences(std::string_view text, codec::Utf8Sequences sequences)
{
    std::u32string out;
    codec::DecodeUtf8(text, sequences, MalformedUtf8::ReplaceSubpart, [&out](char32_t c) { out += c; });
    return out;
}

TEST(Utf8, WholeTextRules)
{
    constexpr char32_t R = 0xFFFD;
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string subpart, eachByte; // Refuse accepts only the cases where both equal the text
        bool wellFormed;
    };
    // Each byte string ends at its first zero byte, so no row can hold U+0000. Literals are split
    // where the next letter would be read as one more hex digit of the escape. A braced {R, R} is
    // a list of two characters, not a count and a fill character. The two replacing rules differ
    // only where a valid beginning is cut short: E2 82 before 'A' is one subpart but two bytes.
    const Case cases[] = {
        {"every length", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600", U"a\u00E9\u20AC\U0001F600", true},
        {"the limits", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", U"\uFFFF\U0010FFFF", U"\uFFFF\U0010FFFF", true},
        {"a stray continuation", "a\x80" "b", {'a', R, 'b'}, {'a', R, 'b'}, false},
        {"a broken sequence keeps the byte that broke it", "\xE2\x82" "A", {R, 'A'}, {R, R, 'A'}, false},
        {"an overlong form", "\xC0\xAF", {R, R}, {R, R}, false},
        {"an overlong three-byte form", "\xE0\x80\x80", {R, R, R}, {R, R, R}, false},
        {"an encoded surrogate", "\xED\xA0\x80", {R, R, R}, {R, R, R}, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, {R, R, R, R}, false},
        {"bytes that start nothing", "\xF5\xFF", {R, R}, {R, R}, false},
        {"a sequence cut by the end", "ok\xF0\x9F\x98", {'o', 'k', R}, {'o', 'k', R, R, R}, false},
    };
    for (const Case& c : cases) {
        // All rows fail at the same source lines, so the trace is what names the row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes, MalformedUtf8::ReplaceSubpart), c.subpart);
        EXPECT_EQ(Decode(c.bytes, MalformedUtf8::ReplaceEachByte), c.eachByte);
        // One malformed sequence anywhere turns the whole text down, even with good characters
        // around it, as in a 80 b.
        EXPECT_EQ(Decode(c.bytes, MalformedUtf8::Refuse).has_value(), c.wellFormed);
    }
}

TEST(Utf8, CharacterAtTheStartTellsIncompleteFromMalformed)
{
    const auto at = [](std::string_view bytes) {
        return codec::DecodeUtf8Char(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    };
    // Both bytes are a valid beginning, so more input could still complete the character; the
    // length is the number of bytes that belong to it so far.
    EXPECT_EQ(at("\xE2\x82").status, codec::Utf8Status::Incomplete);
    EXPECT_EQ(at("\xE2\x82").length, 2u);
    EXPECT_EQ(at("\xE0\x80").status, codec::Utf8Status::Malformed); // refused at once, not awaited
    // After E0 the second byte must be A0 to BF, so 80 breaks the sequence and only E0 itself is
    // counted.
    EXPECT_EQ(at("\xE0\x80").length, 1u);
    // The 'x' that breaks the sequence is not part of the length: F0 9F 98 makes three.
    EXPECT_EQ(at("\xF0\x9F\x98" "x").length, 3u);
    // Bytes after the character are left alone. The code point is 2 << 12, plus 02 << 6, plus 2C,
    // which is 20AC.
    const codec::Utf8Char euro = at("\xE2\x82\xAC" "z");
    EXPECT_EQ(euro.status, codec::Utf8Status::Complete);
    EXPECT_EQ(euro.length, 3u);
    EXPECT_EQ(euro.codePoint, U'\u20AC');
}

TEST(Utf8, IncrementalDecoderRefusesAtTheFirstWrongByteAndStartsAgain)
{
    codec::Utf8Decoder decoder;
    char32_t c = 0;
    EXPECT_EQ(decoder.AcceptByte(0xF0, c), codec::Utf8Decoder::Result::Incomplete);
    EXPECT_TRUE(decoder.InSequence());
    EXPECT_EQ(decoder.AcceptByte(0x8F, c), codec::Utf8Decoder::Result::Refused); // below F0's 90-BF
    EXPECT_FALSE(decoder.InSequence());
    // No reset is called after the refusal; the decoder must accept a new lead by itself. C3 A9
    // then gives (3 << 6) + 29 = E9, with nothing left over from F0.
    EXPECT_EQ(decoder.AcceptByte(0xC3, c), codec::Utf8Decoder::Result::Incomplete);
    EXPECT_EQ(decoder.AcceptByte(0xA9, c), codec::Utf8Decoder::Result::Complete);
    EXPECT_EQ(c, U'\u00E9');
}

TEST(Utf8, EncoderWritesEveryLengthAndRefusesBeyondTheRange)
{
    // Four bytes hold the longest sequence. The encoder's return value gives the length, since no
    // terminator is expected.
    unsigned char out[4];
    // 7FF and 10FFFF are the largest values of two and four bytes. The surrogate D800 is encoded
    // like any other three-byte value, although the decoder's well-formed rules reject those
    // bytes.
    const struct { char32_t c; std::string bytes; } cases[] = {
        {U'A', "A"}, {0x7FF, "\xDF\xBF"}, {0xD800, "\xED\xA0\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    // The string is constructed after its arguments are evaluated, so the buffer has been filled
    // by the time it is read.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), codec::EncodeUtf8(c.c, out)), c.bytes);
    EXPECT_EQ(codec::EncodeUtf8(0x110000, out), 0u);
}

TEST(Utf8, OtherFramingsOfSequences)
{
    constexpr char32_t R = 0xFFFD;
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string leadFramed, lenient;
    };
    // LeadFramed lets the lead decide how many continuation bytes belong together and replaces a
    // bad frame once. Lenient keeps the value the bits spell, even a surrogate or one above
    // 10FFFF: E0 81 81 is (1 << 6) + 1 = 41, 'A'. It still rejects C0 and F8 as leads, so each
    // byte of those rows is replaced separately.
    const Case cases[] = {
        {"well-formed text", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600", U"a\u00E9\u20AC\U0001F600"},
        {"an overlong two-byte form", "\xC0\xAF", {R}, {R, R}},
        {"an overlong three-byte form", "\xE0\x81\x81", {R}, {'A'}},
        {"an encoded surrogate", "\xED\xA0\x80", {R}, {0xD800}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R}, {0x110000}},
        {"the largest four-byte form", "\xF7\xBF\xBF\xBF", {R}, {0x1FFFFF}},
        {"a five-byte frame", "\xF8\x88\x80\x80\x80" "b", {R, 'b'}, {R, R, R, R, R, 'b'}},
        {"leads that announce more than follows", "\xFF\xFF\xFF", {R, R, R}, {R, R, R}},
        {"a broken sequence keeps the byte that broke it", "\xE2\x41", {R, 'A'}, {R, 'A'}},
        {"a stray continuation", "\x80" "c", {R, 'c'}, {R, 'c'}},
        {"a sequence cut by the end", "ok\xE2\x82", {'o', 'k', R}, {'o', 'k', R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeSequences(c.bytes, codec::Utf8Sequences::LeadFramed), c.leadFramed);
        EXPECT_EQ(DecodeSequences(c.bytes, codec::Utf8Sequences::Lenient), c.lenient);
    }
}

TEST(Utf8, IncrementalLeadFramedDecoderEndsAFrameAsAWhole)
{
    using Result = codec::Utf8Decoder::Result;
    codec::Utf8Decoder decoder(codec::Utf8Sequences::LeadFramed);
    char32_t c = 0;
    EXPECT_EQ(decoder.AcceptByte(0xC0, c), Result::Incomplete); // a lead the well-formed table refuses
    EXPECT_EQ(decoder.AcceptByte(0xAF, c), Result::Malformed);  // the whole frame, taken
    EXPECT_FALSE(decoder.InSequence());
    // E2 opens a frame that 41 cannot continue. The refusal closes the frame without using 41, so
    // the caller has to pass the same byte again to get 'A'.
    EXPECT_EQ(decoder.AcceptByte(0xE2, c), Result::Incomplete);
    EXPECT_EQ(decoder.AcceptByte(0x41, c), Result::Refused); // not taken: it starts the next character
    EXPECT_EQ(decoder.AcceptByte(0x41, c), Result::Complete);
    EXPECT_EQ(c, U'A');
    // With no frame open, a continuation byte starts nothing; unlike 41 above, passing it again
    // would not help.
    EXPECT_EQ(decoder.AcceptByte(0xBF, c), Result::Refused);
}

TEST(Utf8, AnnouncedTrailsFollowTheLeadBits)
{
    // The count is the number of leading one bits less one: E0 is 1110 0000, three ones, so two
    // trails. ASCII and continuation bytes both give 0, and only the second function tells them
    // apart.
    const struct { unsigned char byte; unsigned trails; bool continuation; } cases[] = {
        {0x00, 0, false}, {0x7F, 0, false}, {0x80, 0, true}, {0xBF, 0, true}, {0xC0, 1, false},
        {0xDF, 1, false}, {0xE0, 2, false}, {0xF7, 3, false}, {0xF8, 4, false}, {0xFC, 5, false},
        {0xFE, 6, false}, {0xFF, 7, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codec::Utf8AnnouncedTrails(c.byte), c.trails) << int(c.byte);
        EXPECT_EQ(codec::IsUtf8Continuation(c.byte), c.continuation) << int(c.byte);
    }
}

} // namespace
