// The command line's numbers and the text shown from the peer.
#include "gorvat/CommandLine.h"
#include "gorvat/ShowableText.h"

#include <gtest/gtest.h>

namespace {

using namespace xol;

TEST(CommandLine, PortArgument)
{
    struct Case {
        const char* text;
        unsigned port;
    };
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    // Without a number from 1 to 65535 the result is the default, here 0.
    const Case cases[] = {
        {"22", 22},      {"  8080", 8080}, {"443x", 443},  {"65535", 65535}, {"0", 0},
        {"65536", 0},    {"70000", 0},     {"port", 0},    {"", 0},          {"-5", 0},
        {"99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePortArgument(c.text, PortRange{1, 65535, 0}), c.port) << c.text;
    EXPECT_EQ(ParsePortArgument("x", PortRange{1, 100, 500}), 100u); // the default is capped
}

TEST(CommandLine, SizeArgumentsAreSixteenBitsOfAnInteger)
{
    struct Case {
        const char* text;
        WORD value;
    };
    // The number is limited to the range of an int before its low 16 bits are taken:
    // 99999999999999 becomes 0x7FFFFFFF and so 0xFFFF, while 65537 is 0x10001 and leaves 1.
    const Case cases[] = {
        {"80", 80}, {" 25rows", 25}, {"wide", 0}, {"-1", 0xFFFF}, {"65537", 1}, {"99999999999999", 0xFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSizeArgument(c.text), c.value) << c.text;
}

TEST(ShowableText, ControlCharactersBecomeBlanks)
{
    // The literal is split after \x07 and \x9b because the letters b and c would otherwise be read
    // as further hex digits.
    const widestring text(u"a\x1b]2;t\x07" u"b\r\n\x7f\x9b" u"c\u00e9");
    EXPECT_EQ(std::u16string(WithoutControlCharacters(text)), u"a ]2;t b    c\u00e9");
    const cpstring narrow("x\x1b[31my", cpstring::UpToZero, 65001);
    EXPECT_STREQ(WithoutControlCharacters(narrow).Text(), "x [31my");
}

} // namespace
