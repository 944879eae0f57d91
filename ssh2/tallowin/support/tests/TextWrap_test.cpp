/*
 * Pins down the exact output of text wrapping and of folding followed by wrapping. The table cases
 * call WrapFoldedText directly, while the FoldAndWrap tests go through FoldAndWrapText, which also
 * folds characters and can fail. Both functions append to the string they are given, so several
 * tests start with text already in it.
 */
#include "ssh2/tallowin/support/TextWrap.h"

#include <gtest/gtest.h>

namespace {

std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

const std::u16string kSep = u"\r\n";
const std::u16string kIndent8 = u"        ";

struct WrapCase {
    const char* label;
    std::u16string text;
    // Width 0 turns wrapping off. Other widths below 63 are raised to 63, so width 10 with indent
    // 0 still gives 63 columns.
    DWORD width;
    DWORD indent;
    std::u16string expected;
};

// Line width is max(width, 63) - indent: 62 columns for width 70 and indent 8.
const WrapCase kWrapCases[] = {
    {"widthZeroTurnsLineEndsIntoSpaces", u"a\r\nb", 0, 8, u"a  b"},
    {"hardBreakWithoutBlanks", Repeat(u'x', 100), 70, 8, Repeat(u'x', 62) + kSep + kIndent8 + Repeat(u'x', 38)},
    {"breakAtNearBlank", Repeat(u'a', 60) + u" " + Repeat(u'b', 10), 70, 8,
     Repeat(u'a', 60) + kSep + kIndent8 + Repeat(u'b', 10)},
    {"blankTooFarBackBreaksHard", u"a " + Repeat(u'b', 80), 70, 8,
     u"a " + Repeat(u'b', 60) + kSep + kIndent8 + Repeat(u'b', 20)},
    {"crLfIsOneLineEnd", u"ab\r\ncd", 70, 8, u"ab" + kSep + kIndent8 + u"cd"},
    {"lfCrIsOneLineEnd", u"ab\n\rcd", 70, 8, u"ab" + kSep + kIndent8 + u"cd"},
    {"twoCrsGiveAnEmptyLine", u"ab\r\rcd", 70, 8, u"ab" + kSep + kIndent8 + kSep + kIndent8 + u"cd"},
    {"trailingLineEndAddsNothing", u"ab\r\n", 70, 8, u"ab"},
    {"tabStartsTheNextLine", Repeat(u'a', 60) + u"\tbb", 70, 8, Repeat(u'a', 60) + kSep + kIndent8 + u"\tbb"},
    {"narrowWidthRaisedTo63", Repeat(u'x', 64), 10, 0, Repeat(u'x', 63) + kSep + u"x"},
    {"shortTextUnchanged", u"one two", 72, 6, u"one two"},
};

class WrapFolded : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapFolded, Lines)
{
    const WrapCase& c = GetParam();
    // The prefix must survive and must not count towards the first line: hardBreakWithoutBlanks
    // still gets its full 62 characters after it.
    std::u16string out = u"start:";
    WrapFoldedText(out, c.text, c.width, c.indent, kSep);
    EXPECT_EQ(out, u"start:" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WrapFolded, testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Folding comes before wrapping: the line width counts folded characters.
TEST(FoldAndWrap, FoldsThenWraps)
{
    std::u16string out;
    // 70 fullwidth digits: folded to ASCII digits, then broken hard after 62.
    FoldAndWrapText(out, std::u16string(70, u'\uFF11'), 70, 8, kSep);
    EXPECT_EQ(out, Repeat(u'1', 62) + kSep + kIndent8 + Repeat(u'1', 8));

    out = u"x";
    // Width 0 leaves the folding alone visible: the e and its combining accent become one
    // character, the Arabic-Indic digit becomes 2 and the ligature becomes two letters.
    FoldAndWrapText(out, u"caf" u"e\u0301 \u0662\uFB01", 0, 8, kSep);
    EXPECT_EQ(out, u"xcaf\u00E9 2fi");
}

TEST(FoldAndWrap, TextThatOutgrowsTheFoldBufferIsReplacedByTheErrorText)
{
    // Each of these ligatures folds to 18 characters: 10 of them need 180, the buffer holds 120.
    std::u16string out;
    FoldAndWrapText(out, std::u16string(10, u'\uFDFA'), 70, 8, kSep);
    // The error text stands alone, with no part of the folded text before it.
    EXPECT_EQ(out, u"[ERROR - unable to fold text to be wrapped]");
}

TEST(FoldAndWrap, EmptyTextAppendsNothing)
{
    // Empty input must add neither a separator nor an indent.
    std::u16string out = u"kept";
    FoldAndWrapText(out, u"", 72, 6, kSep);
    EXPECT_EQ(out, u"kept");
}

} // namespace
