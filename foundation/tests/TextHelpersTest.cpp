// Trimming and number formatting.
#include "foundation/TextHelpers.h"

#include <gtest/gtest.h>

// Each test compares the helpers' results with literals, so none depends on state left by another.
TEST(TextHelpers, TrimsOnlyTabNewlineReturnAndSpace)
{
    const std::u16string text = u"  a b \r\n";
    EXPECT_EQ(TrimRight(text), u"  a b");
    EXPECT_EQ(TrimLeft(text), u"a b \r\n");
    // A text of nothing but blanks and an empty text must both come out empty from either end.
    for (const std::u16string& blank : {std::u16string(u"\t \r\n"), std::u16string()}) {
        EXPECT_EQ(TrimLeft(blank), u"");
        EXPECT_EQ(TrimRight(blank), u"");
    }
    // No-break space, vertical tab and NUL are outside the trimmed set; the NUL is appended
    // separately because a literal read through a pointer would end at it.
    const std::u16string others = std::u16string(u"\u00A0x\v") + u'\0';
    EXPECT_EQ(TrimLeft(others), others);
    EXPECT_EQ(TrimRight(others), others);
}

TEST(TextHelpers, FormatsNumbersInBaseAndWidth)
{
    EXPECT_EQ(NumberToString(255, 16, 0), "ff");
    EXPECT_EQ(NumberToString(8, 8, 0), "10");
    EXPECT_EQ(NumberToString(0xFFFFFFFF, 10, 0), "4294967295");
    EXPECT_EQ(NumberToString(0xABC, 16, 8), "00000abc");
    EXPECT_EQ(NumberToWideString(7, 10, 3), u"007");
    // The width is a minimum, so four digits at width 2 are not cut.
    EXPECT_EQ(NumberToWideString(1234, 10, 2), u"1234");
    EXPECT_EQ(NumberToWideString(5, 2, 0), u"5");  // other bases are decimal
    EXPECT_EQ(NumberToWideString(9, 10, -4), u"9");
}

TEST(TrimWhitespaceTest, EndsOnly)
{
    EXPECT_EQ(TrimWhitespace(widestring(u"\t a b\n")), widestring(u"a b"));
    EXPECT_EQ(TrimWhitespace(widestring(u"   ")), widestring(u""));
    EXPECT_EQ(TrimWhitespace(std::u16string(u"\r\nx\ty \r")), std::u16string(u"x\ty"));
}
