// Word wrap, colour attributes, column shortening, digit parsers and sentences.
#include "dravo/console/MessagePrinting.h"
#include "dravo/console/TextLayout.h"
#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

namespace {

// Checks console text helpers against exact results: wrapping, shortening to a width, colour
// attributes, digit parsing and sentence endings. Wrap rows pass through one checker that compares
// both text and colours, because every character put in or dropped shifts the colour positions
// after it. Wrapping and shortening are tested with one column per character and again with the
// console's measure, where wide characters take two.
widestring LayoutW(const char16_t* text) { return widestring(text); }

struct WrapCase {
    const char* what;
    const char16_t* text;
    // Keys are character positions, and a colour holds until the next key: {{0, 2}, {7, 0}} gives
    // "Warning" colour 2 and the rest colour 0.
    ColourMap colours;
    uint32_t width;
    // The column where the text starts, which shortens the first line only: from 17 of 20, three
    // columns are left.
    uint32_t x;
    int32_t indent;
    const char16_t* wrapped;
    ColourMap wrappedColours;
};

void ExpectWrapped(const WrapCase& c, ColumnMeasure measure)
{
    const WrappedText wrapped = WrapText(LayoutW(c.text), c.colours, c.width, c.x, c.indent, measure);
    EXPECT_EQ(wrapped.text, LayoutW(c.wrapped)) << c.what;
    EXPECT_EQ(wrapped.colours, c.wrappedColours) << c.what;
}

TEST(WrapTextTest, Table)
{
    // At width 20 the 40 percent limit is 8 columns: a word of seven that does not fit moves down,
    // one of eight counts as long. With an indent of 2, the space at 15 turns into a line feed and
    // two blanks, so the colour at 16 moves to 18.
    const WrapCase cases[] = {
        {"fits", u"Warning: text\n", {{0, 2}, {7, 0}}, 80, 0, 0, u"Warning: text\n", {{0, 2}, {7, 0}}},
        {"a blank in the last column ends the line instead", u"aaaa bbbb cccc dddd eeee", {}, 20, 0, 0,
         u"aaaa bbbb cccc dddd\neeee", {}},
        {"a short word moves to the next line, the line keeps no blank", u"aaaaaaaaaaaaaaa bbbbbb", {}, 20, 0, 0,
         u"aaaaaaaaaaaaaaa\nbbbbbb", {}},
        {"after the indent, its colours with it", u"aaaaaaaaaaaaaaa bbbbbb", {{16, 1}, {19, 0}}, 20, 0, 2,
         u"aaaaaaaaaaaaaaa\n  bbbbbb", {{18, 1}, {21, 0}}},
        {"blanks before a break go, the colour on them with the word", u"aaaaaaaaaaaaaa  bbbbbb",
         {{15, 1}, {16, 2}}, 20, 0, 0, u"aaaaaaaaaaaaaa\nbbbbbb", {{15, 2}}},
        {"the cursor column counts", u"abcdef", {}, 20, 17, 0, u"\nabcdef", {}},
        {"a long word without indent is left whole", u"abcdefghij", {}, 20, 15, 0, u"abcdefghij", {}},
        {"a word just below 40 percent moves", u"abcdefg", {}, 20, 15, 0, u"\nabcdefg", {}},
        {"a word of 40 percent is long", u"abcdefgh", {}, 20, 15, 0, u"abcdefgh", {}},
        {"a long word with an indent is cut", u"abcdefghij", {{7, 1}}, 20, 15, 2, u"abcde  fghij", {{9, 1}}},
        {"a line feed after a full line is dropped", u"aaaaaaaaaa\nb", {{11, 1}}, 10, 0, 0, u"aaaaaaaaaab",
         {{10, 1}}},
        {"a line feed after an empty word stays", u"a\n\nb", {}, 10, 0, 0, u"a\n\nb", {}},
        {"a space after a full line becomes the indent", u"aaaaaaaaaa bb", {{11, 1}}, 10, 0, 2,
         u"aaaaaaaaaa  bb", {{12, 1}}},
        {"a space that would fill the line breaks it", u"aaaaaaaaa bb", {{10, 1}}, 10, 0, 2, u"aaaaaaaaa\n  bb",
         {{12, 1}}},
        {"an indent of the width counts as 0", u"aaaaaaaaaaaaaaa bbbbbb", {}, 20, 0, 20,
         u"aaaaaaaaaaaaaaa\nbbbbbb", {}},
    };
    // A line filled to its last column gets no line feed, since the console goes on to the next
    // line by itself. From column 15 "abcde" fills the line, so only the two indent blanks follow
    // it and the colour at 7 moves to 9.
    for (const WrapCase& c : cases)
        ExpectWrapped(c, OneColumn);
}

TEST(WrapTextTest, WideCharactersTakeTwoColumnsOnAConsole)
{
    // Three wide characters need six columns where five are left, so the word moves. In the cut
    // word two characters take four of the five; the line is not full, so a real line feed is
    // needed, and with two blanks it takes the colour from 2 to 5.
    const WrapCase cases[] = {
        {"a word that fits in characters but not in columns moves", u"\u65E5\u672C\u8A9E", {}, 20, 15, 0,
         u"\n\u65E5\u672C\u8A9E", {}},
        {"a long word is cut by columns, a column too few for the next character ends the line",
         u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8", {{2, 1}}, 20, 15, 2,
         u"\u65E5\u672C\n  \u8A9E\u30C6\u30AD\u30B9\u30C8", {{5, 1}}},
        {"the console's own wrapping ends the line where the columns do, the space after it dropped",
         u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8 abcdefghi", {}, 10, 5, 0,
         u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8abcdefghi", {}},
    };
    // In the last row two characters fit from column 5 and one column stays empty; the other five
    // fill the next line exactly. Merely adding 5 and 14 columns would miss that the line is full
    // there.
    for (const WrapCase& c : cases)
        ExpectWrapped(c, ConsoleColumns);
}

TEST(ColourAttributeTest, IndicesOverBlackAndColouredBackgrounds)
{
    // The low four bits are the text colour, the next four the background. Over black, indices 1
    // and 3 add the intensity bit 0x08 to the base, and 2 gives bright blue.
    EXPECT_EQ(ColourAttribute(0, 0x07), 0x07);
    EXPECT_EQ(ColourAttribute(4, 0x07), 0x07);
    EXPECT_EQ(ColourAttribute(1, 0x07), 0x0F);
    EXPECT_EQ(ColourAttribute(3, 0x07), 0x0F);
    EXPECT_EQ(ColourAttribute(2, 0x07), 0x09);
    EXPECT_EQ(ColourAttribute(2, 0x17), 0x17); // a coloured background keeps the base
    EXPECT_EQ(ColourAttribute(1, 0x17), 0x17);
}

struct ColumnsCase {
    const char16_t* text;
    // May be negative, which gives empty text just as 0 does.
    int32_t width;
    const char16_t* marker;
    const char16_t* result;
};

TEST(FormatColumnsTest, ShortensFromTheLeft)
{
    // The marker counts towards the width: of 5 columns "..." takes three and leaves "gh". It is
    // itself cut when the width is smaller. A leading U+FEFF takes no column, so six units fit in
    // 5.
    const ColumnsCase cases[] = {
        {u"abcdefgh", 5, u"...", u"...gh"}, {u"abcdefgh", 3, u"...", u"..."}, {u"abcdefgh", 2, u"...", u".."},
        {u"abcdefgh", 0, u"...", u""},      {u"abcdefgh", -4, u"...", u""},   {u"abcdefgh", 5, u"", u"defgh"},
        {u"abcde", 5, u"...", u"abcde"},    {u"\xFEFF" u"abcde", 5, u"...", u"\xFEFF" u"abcde"},
    };
    for (const ColumnsCase& c : cases)
        EXPECT_EQ(FormatColumns(LayoutW(c.text), c.width, LayoutW(c.marker)), LayoutW(c.result)) << c.width;
}

TEST(FormatColumnsTest, WideCharactersTakeTwoColumnsOnAConsole)
{
    // Width 7 leaves four columns beside the marker, enough for two wide characters. Width 6
    // leaves three, enough for one, so the result takes five.
    const ColumnsCase cases[] = {
        {u"ab\u65E5\u672C\u8A9E", 8, u"...", u"ab\u65E5\u672C\u8A9E"},
        {u"ab\u65E5\u672C\u8A9E", 7, u"...", u"...\u672C\u8A9E"},
        {u"ab\u65E5\u672C\u8A9E", 6, u"...", u"...\u8A9E"}, // a column narrower rather than wider
        {u"ab\u65E5\u672C\u8A9E", 5, u"", u"\u672C\u8A9E"},
        {u"\u65E5\u672C", 1, u"\u2026", u"\u2026"},
    };
    for (const ColumnsCase& c : cases)
        EXPECT_EQ(FitColumns(LayoutW(c.text), c.width, LayoutW(c.marker), ConsoleColumns), LayoutW(c.result))
            << c.width;
}

TEST(ParseDigitsTest, LeadingDigitsModulo32Bits)
{
    // 7*64 + 5*8 + 5 = 493. Parsing stops at the first character that is no digit of the base, so
    // "8" and a sign give 0.
    EXPECT_EQ(ParseOctal("755"), 493u);
    EXPECT_EQ(ParseOctal("8"), 0u);
    EXPECT_EQ(ParseOctal("12x"), 10u);
    EXPECT_EQ(ParseOctal(""), 0u);
    EXPECT_EQ(ParseOctal("-7"), 0u);
    EXPECT_EQ(ParseDecimal("4294967296"), 0u);
    // This is 2^32 + 5, so only the 5 remains.
    EXPECT_EQ(ParseDecimal("4294967301"), 5u);
    EXPECT_EQ(ParseDecimal("12\xB3"), 12u); // bytes 0x80 and above end the digits
}

TEST(MakeSentenceTest, TrimsAndEndsWithOnePeriod)
{
    // Trimming comes first, so the period follows the last letter and not the line end.
    EXPECT_EQ(MakeSentence(LayoutW(u"  Connection refused\r\n"), SentenceAll), LayoutW(u"Connection refused."));
    EXPECT_EQ(MakeSentence(LayoutW(u" Done.\t"), SentenceAll), LayoutW(u"Done."));
    EXPECT_EQ(MakeSentence(LayoutW(u" \r\n"), SentenceAll), LayoutW(u""));
    // With the left trim alone, the trailing blank stays and no period is added.
    EXPECT_EQ(MakeSentence(LayoutW(u" x "), SentenceTrimLeft), LayoutW(u"x "));
}

TEST(HasBomTest, WideMark)
{
    EXPECT_FALSE(LayoutW(u"").HasBom());
    EXPECT_TRUE(LayoutW(u"\xFEFFx").HasBom());
    // U+00FF shares only its low byte with U+FEFF, so the whole unit must be compared.
    EXPECT_FALSE(LayoutW(u"\x00FFx").HasBom());
}

} // namespace
