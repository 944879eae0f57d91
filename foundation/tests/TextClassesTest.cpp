// Validity, character structure and byte-order marks of the text classes.
#include "foundation/TextClasses.h"
#include "foundation/tests/TextTestUnits.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using TextTest::CodePageBytes;
using TextTest::Units;

namespace {

// Builds small texts from raw code units and checks how each text class counts, validates and
// exposes them. The tests share no state; most values come from Units or CodePageBytes, which take
// plain numbers so that malformed sequences can be written down. CharCount and IsValid are checked
// side by side because a malformed text reports zero characters. UTF-8 validity is driven by a
// table through a parameterized suite, while the code-page tests use Shift-JIS for byte pairs and
// other pages for single bytes.
constexpr UINT ShiftJis = 932;

// Elsewhere in these tests a count of 0 goes with an invalid text, so the empty text is the
// exception: IsValid holds although CharCount is 0. Text() must still be readable at index 0,
// where it gives the terminating zero.
template <class Text>
void ExpectEmptyTextValid(const Text& text)
{
    EXPECT_TRUE(text.IsValid());
    EXPECT_EQ(text.CharCount(), 0u);
    EXPECT_EQ(text.Text()[0], 0);
}

} // namespace

TEST(TextClasses, EmptyTextOfEveryClassIsValid)
{
    ExpectEmptyTextValid(widestring());
    ExpectEmptyTextValid(ucs4string());
    ExpectEmptyTextValid(utf8string());
    ExpectEmptyTextValid(ascstring());
    ExpectEmptyTextValid(cpstring(1252));
    ExpectEmptyTextValid(cpstring(ShiftJis));
}

TEST(TextClasses, CodePagesAndByteOrderMarks)
{
    EXPECT_EQ(widestring().CodePage(), 1200u);
    EXPECT_EQ(ucs4string().CodePage(), 65501u);
    EXPECT_EQ(utf8string().CodePage(), 65001u);
    EXPECT_EQ(ascstring().CodePage(), 65502u);
    EXPECT_EQ(cpstring(ShiftJis).CodePage(), ShiftJis);

    // The length counts units of the class, not bytes: the wide mark is one 16-bit unit.
    EXPECT_EQ(widestring().BomLength(), 1u);
    EXPECT_EQ(widestring().Bom()[0], 0xFEFF);
    EXPECT_EQ(ucs4string().Bom()[0], 0xFEFFu);
    EXPECT_STREQ(utf8string().Bom(), "\xEF\xBB\xBF");
    EXPECT_EQ(ascstring().BomLength(), 0u);
    EXPECT_STREQ(cpstring(1252).Bom(), "");
}

TEST(TextClasses, WideByteOrderMarkIsStepped)
{
    // With nothing behind the mark, Text() steps over it and lands on the terminating zero.
    const widestring onlyMark = Units<widestring>({0xFEFF});
    EXPECT_EQ(onlyMark.CharCount(), 0u);
    EXPECT_EQ(onlyMark.Text()[0], 0);

    // Four units less the mark leave three, and Text() begins at the 'A' behind the mark.
    const widestring marked = Units<widestring>({0xFEFF, 'A', 0xD83D, 0xDE00});
    EXPECT_EQ(marked.CharCount(), 3u);  // a surrogate pair counts as two units
    EXPECT_EQ(marked.Text()[0], u'A');

    // 0xFFFE is the mark with its two bytes swapped. It is not stepped over but counted as an
    // ordinary unit, hence 2.
    const widestring reversedMark = Units<widestring>({0xFFFE, 'A'});
    EXPECT_EQ(reversedMark.CharCount(), 2u);
    EXPECT_EQ(reversedMark.Text()[0], 0xFFFE);
}

struct Utf8Case {
    const char* name;
    // Held as unsigned numbers so that values above 0x7F can stand in a brace list without a
    // narrowing error; the test casts each one to char.
    std::vector<unsigned> bytes;
    unsigned charCount;  // 0: invalid
};

class Utf8Validity : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validity, CountsWellFormedCharacters)
{
    utf8string text;
    for (const unsigned byte : GetParam().bytes)
        text.push_back(static_cast<char>(byte));
    EXPECT_EQ(text.CharCount(), GetParam().charCount);
    // Deriving validity from the count works only because no row holds the empty text, which is
    // valid with a count of 0.
    EXPECT_EQ(text.IsValid(), GetParam().charCount != 0);
    if (!text.IsValid()) {
        EXPECT_EQ(text.Text()[0], 0);
    }
}

// The overlong rows spell values that fit a shorter form: C1 BF would give 0x7F, E0 80 AF would
// give 0x2F and F0 8F BF BF would give 0xFFFF. The upper limit lies between F4 8F BF BF, which is
// U+10FFFF, and F4 90 80 80, which would be U+110000. The name field becomes the test's suffix, so
// it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(TextClasses, Utf8Validity, testing::Values(
    Utf8Case{"AsciiAndTwoByte", {0x41, 0xC3, 0xA9}, 2},
    Utf8Case{"FourByte", {0xF0, 0x9F, 0x98, 0x80}, 1},
    Utf8Case{"LargestCodePoint", {0xF4, 0x8F, 0xBF, 0xBF}, 1},
    Utf8Case{"MarkThenText", {0xEF, 0xBB, 0xBF, 0x41}, 1},
    Utf8Case{"OnlyMark", {0xEF, 0xBB, 0xBF}, 0},
    Utf8Case{"LoneLead", {0xC3}, 0},
    Utf8Case{"LoneTrail", {0xA9}, 0},
    Utf8Case{"LeadThenAscii", {0xC3, 0x41}, 0},
    Utf8Case{"TruncatedThreeByte", {0xE2, 0x82}, 0},
    Utf8Case{"OverlongTwoByte", {0xC0, 0x80}, 0},
    Utf8Case{"OverlongC1", {0xC1, 0xBF}, 0},
    Utf8Case{"OverlongThreeByte", {0xE0, 0x80, 0xAF}, 0},
    Utf8Case{"OverlongFourByte", {0xF0, 0x8F, 0xBF, 0xBF}, 0},
    Utf8Case{"EncodedHighSurrogate", {0xED, 0xA0, 0xBD}, 0},
    Utf8Case{"EncodedLowSurrogate", {0xED, 0xBF, 0xBF}, 0},
    Utf8Case{"AboveLargestCodePoint", {0xF4, 0x90, 0x80, 0x80}, 0},
    Utf8Case{"LeadF5", {0xF5, 0x80, 0x80, 0x80}, 0},
    Utf8Case{"FiveByteForm", {0xF8, 0x88, 0x80, 0x80, 0x80}, 0},
    Utf8Case{"SevenByteForm", {0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 0}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(TextClasses, Utf8TrailUnitsFollowTheLeadBits)
{
    // A lead's trail count is its number of leading one bits less one: 0xE0 is 1110 0000 and gives
    // 2, 0xFF has eight ones and gives 7. Plain and trail bytes give 0. The count comes from the
    // one byte alone, so it is reported for bytes that no valid UTF-8 holds, such as 0xF8.
    const struct {
        unsigned byte;
        unsigned trails;
        bool isTrail;
    } cases[] = {
        {0x41, 0, false}, {0x80, 0, true}, {0xBF, 0, true}, {0xC0, 1, false}, {0xDF, 1, false}, {0xE0, 2, false},
        {0xF0, 3, false}, {0xF8, 4, false}, {0xFC, 5, false}, {0xFE, 6, false}, {0xFF, 7, false},
    };
    for (const auto& c : cases) {
        const utf8string text = Units<utf8string>({c.byte});
        EXPECT_EQ(text.TrailUnits(text.data()), c.trails) << std::hex << c.byte;
        // The size_t type selects the index form; a plain 0 could also be taken as a null pointer.
        EXPECT_EQ(text.TrailUnits(size_t{0}), c.trails) << std::hex << c.byte;
        EXPECT_EQ(text.IsTrailUnit(text.data()), c.isTrail) << std::hex << c.byte;
    }
}

TEST(TextClasses, IndexAtLengthRaisesForUtf8AndGivesZeroForCodePage)
{
    const utf8string utf8 = Units<utf8string>({0x41});
    EXPECT_THROW(utf8.TrailUnits(size_t{1}), std::out_of_range);
    // EXPECT_THROW checks only the type of the exception, so the message needs a try block.
    try {
        utf8.IsTrailUnit(size_t{1});
        ADD_FAILURE() << "an index at the length was read";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid string position");
    }

    // The text is one lead byte without its trail; index 1 is its length, and here that answers 0
    // instead of raising.
    const cpstring sjis = CodePageBytes(ShiftJis, {0x82});
    EXPECT_EQ(sjis.TrailUnits(size_t{1}), 0u);
}

TEST(TextClasses, ShiftJisLeadBytesPairOff)
{
    const cpstring sjis(ShiftJis);
    // 0x81 to 0x9F are 31 values and 0xE0 to 0xFC are 29, together 60. ASSERT stops the test here,
    // since front() and back() need a table that is not empty.
    ASSERT_EQ(sjis.LeadBytes().size(), 60u);  // 81-9F and E0-FC
    EXPECT_EQ(static_cast<unsigned char>(sjis.LeadBytes().front()), 0x81);
    EXPECT_EQ(static_cast<unsigned char>(sjis.LeadBytes().back()), 0xFC);

    // 82 A0 is a pair and 41 a single byte, giving 2. In 41 82 the last lead has no trail, which
    // makes the whole text invalid and not just its end.
    const struct {
        std::vector<unsigned> bytes;
        unsigned charCount;
    } counts[] = {
        {{0x82, 0xA0, 0x41}, 2},
        {{0x41, 0x82}, 0},
        {{0x82, 0x82, 0x82, 0x82}, 2},
        {{0x82, 0x00}, 1},  // a trail is taken whatever its value
    };
    for (const auto& c : counts) {
        cpstring text(ShiftJis);
        for (const unsigned byte : c.bytes)
            text.push_back(static_cast<char>(byte));
        EXPECT_EQ(text.CharCount(), c.charCount);
        EXPECT_EQ(text.IsValid(), c.charCount != 0);
    }

    const cpstring leadFirst = CodePageBytes(ShiftJis, {0x82, 0xA0, 0x41});
    EXPECT_EQ(leadFirst.TrailUnits(size_t{0}), 1u);
    EXPECT_EQ(leadFirst.TrailUnits(size_t{1}), 0u);
    EXPECT_TRUE(leadFirst.IsTrailUnit(size_t{1}));
    EXPECT_FALSE(leadFirst.IsTrailUnit(size_t{2}));
    EXPECT_FALSE(leadFirst.IsTrailUnit(size_t{0}));

    const cpstring leadSecond = CodePageBytes(ShiftJis, {0x41, 0x82, 0xA0});
    EXPECT_EQ(leadSecond.TrailUnits(size_t{1}), 1u);
    EXPECT_TRUE(leadSecond.IsTrailUnit(leadSecond.data() + 2));

    // A byte's role depends on what stands before it: the first 0x82 is a lead, the second its
    // trail although it has a lead's value, and the third starts a new pair. The third reports one
    // trail unit that the text does not hold, so the count does not prove that the trail is there.
    const cpstring run = CodePageBytes(ShiftJis, {0x82, 0x82, 0x82});
    EXPECT_EQ(run.TrailUnits(run.data() + 1), 0u);
    EXPECT_EQ(run.TrailUnits(run.data() + 2), 1u);
    EXPECT_EQ(run.TrailUnits(run.data() + 3), 0u);  // at the end
}

TEST(TextClasses, UnknownCodePageIsSingleByte)
{
    // Without lead bytes each byte is a character, so the final 0x82 needs no trail and the count
    // is 3.
    const cpstring text = CodePageBytes(12345, {0x82, 0xA0, 0x82});
    EXPECT_TRUE(text.LeadBytes().empty());
    EXPECT_EQ(text.CharCount(), 3u);
    EXPECT_FALSE(text.IsLeadByte(text.data()));
}

TEST(TextClasses, CodePageCopyKeepsTableAndSubstringChecksPosition)
{
    const cpstring source("\x82\xA0xy", cpstring::UpToZero, ShiftJis);
    const cpstring copy(source);
    EXPECT_EQ(copy.CodePage(), ShiftJis);
    EXPECT_EQ(copy.LeadBytes(), source.LeadBytes());
    EXPECT_EQ(copy, source);

    // The substring takes the code page it is given, not that of its source. Position 2 is just
    // behind the pair 82 A0.
    const cpstring tail(source, 2, cpstring::npos, 1252);
    EXPECT_EQ(tail, "xy");
    EXPECT_EQ(tail.CodePage(), 1252u);
    // The source has four bytes, so position 5 lies beyond its end.
    EXPECT_THROW(cpstring(source, 5, 1, 1252), std::out_of_range);
    EXPECT_EQ(cpstring("abc", 2, 1252), "ab");
}

TEST(TextClasses, AsciiRejectsHighBytes)
{
    const ascstring valid("plain text");
    EXPECT_TRUE(valid.IsValid());
    EXPECT_EQ(valid.CharCount(), 10u);

    // 0x80 is the first value outside ASCII; one such byte makes the whole text invalid and Text()
    // empty, the leading 'a' included.
    const ascstring high = Units<ascstring>({'a', 0x80});
    EXPECT_FALSE(high.IsValid());
    EXPECT_EQ(high.CharCount(), 0u);
    EXPECT_EQ(high.Text()[0], 0);

    const ascstring fromNarrow(CodePageBytes(1252, {'a', 0xE9}));  // taken unchecked
    EXPECT_EQ(fromNarrow.size(), 2u);
    EXPECT_FALSE(fromNarrow.IsValid());
}

TEST(TextClasses, WideConstruction)
{
    const widestring whole(u"abc");
    EXPECT_EQ(whole, u"abc");
    EXPECT_EQ(widestring(u"abc", 2), u"ab");
    EXPECT_EQ(widestring(nullptr), u"");
    // A count of 5 is cut to the two units left behind position 1, whereas a start beyond the
    // length raises.
    EXPECT_EQ(widestring(whole, 1, 5), u"bc");
    EXPECT_THROW(widestring(whole, 4, 1), std::out_of_range);

    // Construct builds the object in memory the caller owns, so the storage needs the class's
    // alignment and the destructor has to be called by hand.
    alignas(widestring) unsigned char storage[sizeof(widestring)];
    widestring::Construct(storage, whole);
    widestring* placed = reinterpret_cast<widestring*>(storage);
    EXPECT_EQ(*placed, u"abc");
    placed->~widestring();
    widestring::Construct(nullptr, whole);  // nothing
}

TEST(TextClasses, NarrowMarkTestAndWipe)
{
    utf8string marked = Units<utf8string>({0xEF, 0xBB, 0xBF, 'x'});
    EXPECT_TRUE(marked.HasBom());
    EXPECT_FALSE(Units<utf8string>({0xEF, 0xBB}).HasBom());
    // The same three bytes are no mark in a 1252 text, where they are ordinary characters.
    EXPECT_FALSE(cpstring("\xEF\xBB\xBF", cpstring::UpToZero, 1252).HasBom());

    marked.Wipe();
    // Wiping overwrites the units but keeps the length of four.
    EXPECT_EQ(marked, std::string(4, '\0'));
}
