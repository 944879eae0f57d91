/*
 * Checks how bytes, booleans, 32-bit words and strings are turned into bytes and back. One table
 * of forms drives the encoder over a small fixed buffer and the decoder over the expected bytes,
 * so both are held to a written layout and not merely to each other. Words go high byte first, and
 * a string is its length as a word followed by its characters without a terminator. Two further
 * tables cover a full buffer and short input, where a call returns 0, leaves output or target as
 * it was and adds texts to the context's error list.
 */
#include "DuDarLib/EncodeDecodeContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An encode context over a fixed buffer of `room` bytes.
class BufferContext : public EncodeContext {
public:
    explicit BufferContext(DWORD room = 64) : m_buffer(room) {}
    // Compares with the room left instead of adding n to m_used, which could wrap for a large n.
    // The subtraction holds as long as Commit follows a granted reservation, keeping m_used within
    // the buffer. Null tells the encoder that there is no room.
    BYTE* Reserve(DWORD n) override { return n <= m_buffer.size() - m_used ? m_buffer.data() + m_used : nullptr; }
    // Only committed bytes show up in Written(); a reservation alone changes nothing.
    void Commit(DWORD n) override { m_used += n; }
    std::vector<BYTE> Written() const { return {m_buffer.begin(), m_buffer.begin() + m_used}; }

private:
    std::vector<BYTE> m_buffer;
    DWORD m_used = 0;
};

// The pair of pointers selects the range constructor, which converts each int to a byte, so values
// must lie between 0 and 255.
std::vector<BYTE> Bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

// Keeps the order of reporting: the inner failure comes first, then the caller that gave up
// because of it.
std::vector<std::string> ErrorTexts(ErrorInfo& info)
{
    std::vector<std::string> texts;
    for (DWORD i = 0; i < info.errors.size(); ++i)
        texts.emplace_back(info.errors[i].c_str(), info.errors[i].size());
    return texts;
}

enum class Kind { Byte, Boolean, Word32, String };

struct Form {
    const char* label;
    Kind kind;
    DWORD number;       // byte, boolean and word32 values
    std::string text;   // string values
    std::vector<BYTE> bytes;
};

// 258 is 1 * 256 + 2, hence 00 00 01 02. The out-of-space table picks rows by index, so new rows
// belong at the end.
const Form kForms[] = {
    {"byte", Kind::Byte, 0xA5, "", Bytes({0xA5})},
    {"booleanTrue", Kind::Boolean, 1, "", Bytes({0x01})},
    {"booleanFalse", Kind::Boolean, 0, "", Bytes({0x00})},
    {"word32", Kind::Word32, 258, "", Bytes({0x00, 0x00, 0x01, 0x02})},
    {"word32High", Kind::Word32, 0xFEDCBA98, "", Bytes({0xFE, 0xDC, 0xBA, 0x98})},
    {"emptyString", Kind::String, 0, "", Bytes({0, 0, 0, 0})},
    {"string", Kind::String, 0, "abc", Bytes({0, 0, 0, 3, 0x61, 0x62, 0x63})},
    {"stringWithZeroByte", Kind::String, 0, std::string("a\0b", 3), Bytes({0, 0, 0, 3, 0x61, 0x00, 0x62})},
};

// Returns the number of bytes written, or 0 on failure.
DWORD Encode(EncodeContext& context, const Form& form)
{
    switch (form.kind) {
    case Kind::Byte: return EncodeByte(context, static_cast<BYTE>(form.number));
    case Kind::Boolean: return EncodeBoolean(context, form.number != 0);
    case Kind::Word32: return EncodeWord32(context, form.number);
    // The length is passed along so that a text with a zero byte inside is encoded whole.
    case Kind::String: return EncodeDuDarString(context, DuDarString(form.text.data(), INT(form.text.size())));
    }
    return 0;
}

class ByteForms : public testing::TestWithParam<Form> {};

TEST_P(ByteForms, EncodeWritesTheBytes)
{
    BufferContext context;
    EXPECT_EQ(Encode(context, GetParam()), GetParam().bytes.size());
    EXPECT_EQ(context.Written(), GetParam().bytes);
    EXPECT_EQ(context.m_errorInfo.errors.size(), 0u);
}

TEST_P(ByteForms, DecodeReadsTheValueBack)
{
    const Form& form = GetParam();
    DecodeContext context(form.bytes.data(), DWORD(form.bytes.size()));
    DWORD read = 0;
    switch (form.kind) {
    case Kind::Byte: {
        BYTE value = 0;
        read = DecodeByte(context, value);
        EXPECT_EQ(value, form.number);
        break;
    }
    case Kind::Boolean: {
        // Starts as the opposite of the expected value, so a decoder that leaves it alone is
        // caught.
        bool value = form.number == 0;
        read = DecodeBoolean(context, value);
        EXPECT_EQ(value, form.number != 0);
        break;
    }
    case Kind::Word32: {
        DWORD value = 0;
        read = DecodeWord32(context, value);
        EXPECT_EQ(value, form.number);
        break;
    }
    case Kind::String: {
        DuDarString text("old");
        read = DecodeString(context, text);
        EXPECT_EQ(std::string(text.c_str(), text.size()), form.text);
        // The base class counts the terminator: "abc" gives 4, and a decoded empty string gives 1,
        // not 0.
        EXPECT_EQ(text.datavect<char>::size(), form.text.size() + 1);  // the terminator is stored
        datavect<BYTE> bytes;
        // The first context has been read to its end, so the overload for plain bytes, which adds
        // no terminator, gets a fresh one.
        DecodeContext again(form.bytes.data(), DWORD(form.bytes.size()));
        EXPECT_EQ(DecodeString(again, bytes), form.bytes.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), form.text);
        break;
    }
    }
    EXPECT_EQ(read, form.bytes.size());
    EXPECT_FALSE(context.HasMore());
}

INSTANTIATE_TEST_SUITE_P(Table, ByteForms, testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ByteForms, AnyNonZeroByteReadsAsTrue)
{
    // The encoder writes only 0 or 1, but the decoder accepts any other value as true.
    const BYTE two = 0x02;
    DecodeContext context(&two, 1);
    bool flag = false;
    EXPECT_EQ(DecodeBoolean(context, flag), 1u);
    EXPECT_TRUE(flag);
}

struct OutOfSpace {
    const char* label;
    Form form;
    DWORD room;
    const char* text;
};

// The stringBody row has 6 bytes of room for 4 + 3 = 7: the length alone would fit, but must not
// be left behind. Rows copy from kForms during initialisation, so that table has to stay above
// this one.
const OutOfSpace kOutOfSpace[] = {
    {"byte", kForms[0], 0, "EncodeByte(): out of space"},
    {"boolean", kForms[1], 0, "EncodeByte(): out of space"},
    {"word32", kForms[3], 3, "EncodeWord32(): out of space"},
    {"stringBody", kForms[6], 6, "EncodeString(): out of space"},
    {"stringLength", kForms[5], 3, "EncodeString(): out of space"},
};

class EncodeOutOfSpace : public testing::TestWithParam<OutOfSpace> {};

TEST_P(EncodeOutOfSpace, WritesNothingAndSaysWhich)
{
    BufferContext context(GetParam().room);
    EXPECT_EQ(Encode(context, GetParam().form), 0u);
    EXPECT_TRUE(context.Written().empty());
    EXPECT_EQ(ErrorTexts(context.m_errorInfo), std::vector<std::string>{GetParam().text});
}

INSTANTIATE_TEST_SUITE_P(Table, EncodeOutOfSpace, testing::ValuesIn(kOutOfSpace),
                         [](const auto& info) { return std::string(info.param.label); });

struct ShortInput {
    const char* label;
    Kind kind;
    std::vector<BYTE> bytes;
    std::vector<std::string> texts;
};

// The hugeLength row claims 0xFFFFFFFF characters where 3 follow. Adding the 4 length bytes would
// wrap to 3 in 32 bits and seem to fit, so the length must be compared with what is left.
const ShortInput kShortInputs[] = {
    {"byte", Kind::Byte, {}, {"DecodeByte(): premature end of input data"}},
    {"boolean", Kind::Boolean, {}, {"DecodeByte(): premature end of input data", "DecodeBoolean(): failed at DecodeByte()"}},
    {"word32", Kind::Word32, Bytes({1, 2, 3}), {"DecodeWord32(): premature end of input data"}},
    {"stringLength", Kind::String, Bytes({0, 0, 0}),
     {"DecodeWord32(): premature end of input data", "DecodeString(): failed at DecodeWord32()"}},
    {"stringBody", Kind::String, Bytes({0, 0, 0, 5, 0x61, 0x62}), {"DecodeString(): premature end of input data"}},
    {"hugeLength", Kind::String, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}), {"DecodeString(): premature end of input data"}},
};

class DecodeShortInput : public testing::TestWithParam<ShortInput> {};

TEST_P(DecodeShortInput, FailsWithoutMovingTheReadPosition)
{
    const ShortInput& c = GetParam();
    DecodeContext context(c.bytes.data(), DWORD(c.bytes.size()));
    // Recognisable starting values, which must all be unchanged after the failure.
    BYTE byte = 0x11;
    bool flag = true;
    DWORD word = 0x22;
    DuDarString text("kept");
    DWORD read = 1;
    switch (c.kind) {
    case Kind::Byte: read = DecodeByte(context, byte); break;
    case Kind::Boolean: read = DecodeBoolean(context, flag); break;
    case Kind::Word32: read = DecodeWord32(context, word); break;
    case Kind::String: read = DecodeString(context, text); break;
    }
    EXPECT_EQ(read, 0u);
    // In the stringBody row the length word has been read by the time the body turns out short, so
    // position 0 shows that this step was taken back.
    EXPECT_EQ(context.Position(), 0u);
    EXPECT_EQ(ErrorTexts(context.m_errorInfo), c.texts);
    EXPECT_EQ(byte, 0x11);
    EXPECT_TRUE(flag);
    EXPECT_EQ(word, 0x22u);
    EXPECT_STREQ(text.c_str(), "kept");
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeShortInput, testing::ValuesIn(kShortInputs),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DecodeContext, PeekSkipAndRewind)
{
    const BYTE data[] = {1, 2, 3};
    DecodeContext context(data, 3);
    // Peek gives a pointer into the caller's own data and does not move the position; asking for
    // more than is left gives null.
    EXPECT_EQ(context.Peek(3), data);
    EXPECT_EQ(context.Peek(4), nullptr);
    context.Skip(2);
    // One byte is left here. The sum 2 + 0xFFFFFFFF would wrap to 1 and look valid.
    EXPECT_EQ(context.Peek(0xFFFFFFFF), nullptr);
    // Skipping too far is no error: the position stops at the end, 3.
    context.Skip(0xFFFFFFFF);
    EXPECT_EQ(context.Position(), 3u);
    EXPECT_FALSE(context.HasMore());
    EXPECT_EQ(context.Rewind(3), 0u);
}

} // namespace
