// Conversions between the text classes: round trips through every class and code page, default
// characters, invalid input, and the zeroing of old destination contents.
#include "foundation/TextConversion.h"
#include "foundation/tests/TextTestUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TextTest::CodePageBytes;
using TextTest::Units;

namespace {

// Converts texts between the wide, UCS-4, UTF-8, ASCII and code-page classes and compares the
// outcome with the input or with exact units. Round trips send each sample through every route
// whose mask admits it; exact cases pin single conversions, default characters and values outside
// Unicode. Other tests give malformed sources to destinations that already hold text, which must
// end up empty, and read behind the new end to see that old units are zeroed. The last two set the
// UTF-8 encoder against the decoder and the validity check over wide ranges of input.
constexpr UINT Latin1252 = 1252;
constexpr UINT kShiftJis = 932;
const char Hash = '#';

// Sample texts, and which of them each route can hold.
enum Sample : unsigned { Ascii = 1, Latin = 2, Euro = 4, Kana = 8, Emoji = 16, AllSamples = 31 };

struct SampleText {
    // One bit of Sample, tested against the mask of a route.
    Sample kind;
    const char16_t* text;
};

const SampleText Samples[] = {
    {Ascii, u"Plain text 123 ~"},
    {Latin, u"caf\u00E9 \u00FCber"},
    {Euro, u"\u20AC 5"},
    {Kana, u"\u3042\u30A2 x"},
    {Emoji, u"a\U0001F600b\U0010FFFF"},
};

widestring ThroughUtf8(const widestring& w)
{
    utf8string utf8;
    WideToUtf8(w, utf8);
    widestring back;
    Utf8ToWide(utf8, back);
    return back;
}

widestring ThroughUcs4(const widestring& w)
{
    ucs4string units;
    WideToUcs4(w, units);
    widestring back;
    Ucs4ToWide(units, back);
    return back;
}

// The code page is a template argument so that each page gives a plain function, which is what
// Route can point to.
template <UINT CodePage>
widestring ThroughCodePage(const widestring& w)
{
    cpstring narrow(CodePage);
    WideToCodePage(w, narrow);
    widestring back;
    CodePageToWide(narrow, back);
    return back;
}

widestring ThroughAscii(const widestring& w)
{
    ascstring ascii;
    WideToAscii(w, ascii);
    widestring back;
    AsciiToWide(ascii, back);
    return back;
}

// The steps under test are UTF-8 to 1252 and back; the wide conversions at both ends only let the
// route share its samples with the others.
widestring Utf8ThroughLatin(const widestring& w)
{
    utf8string utf8;
    WideToUtf8(w, utf8);
    cpstring narrow(Latin1252);
    Utf8ToCodePage(utf8, narrow);
    utf8string again;
    CodePageToUtf8(narrow, again);
    return ToWideString(again);
}

widestring Ucs4ThroughShiftJis(const widestring& w)
{
    ucs4string units;
    WideToUcs4(w, units);
    cpstring narrow(kShiftJis);
    Ucs4ToCodePage(units, narrow);
    return ToWideString(narrow);
}

// The text passes through 1252 first, so the route holds only what that page has, although its
// destination is UTF-8. CodePageToCodePage is given no page numbers: each cpstring carries its
// own.
widestring LatinToUtf8CodePage(const widestring& w)
{
    const cpstring latin = ToCodePageString(w, Latin1252);
    cpstring utf8(CP_UTF8);
    CodePageToCodePage(latin, utf8);
    return ToWideString(utf8);
}

widestring Utf8ThroughAsciiText(const widestring& w)
{
    ascstring ascii;
    Utf8ToAscii(ToUtf8String(w), ascii);
    utf8string back;
    AsciiToUtf8(ascii, back);
    return ToWideString(back);
}

widestring AsciiToShiftJis(const widestring& w)
{
    ascstring ascii;
    WideToAscii(w, ascii);
    cpstring narrow(kShiftJis);
    AsciiToCodePage(ascii, narrow);
    return ToWideString(narrow);
}

// Uses the forms that return their result, nested, where the other UTF-8 to 1252 route fills
// destinations passed in.
widestring ByValueUtf8ToCodePage(const widestring& w)
{
    return ToWideString(ToCodePageString(ToUtf8String(w), Latin1252));
}

struct Route {
    const char* name;
    unsigned holds;  // Sample kinds the route carries unchanged
    // Takes and returns wide text, so that one comparison serves all the routes.
    widestring (*roundTrip)(const widestring&);
};

// A mask must name only samples that the narrowest step of its route can hold. Code page 932, for
// example, has the kana but not the euro sign, which would come back as a default character and
// fail the comparison.
const Route Routes[] = {
    {"Utf8", AllSamples, ThroughUtf8},
    {"Ucs4", AllSamples, ThroughUcs4},
    {"CodePage65001", AllSamples, ThroughCodePage<CP_UTF8>},
    {"AnsiCodePage", AllSamples, ThroughCodePage<CP_ACP>},  // UTF-8 unless configured
    {"CodePage1252", Ascii | Latin | Euro, ThroughCodePage<Latin1252>},
    {"CodePage932", Ascii | Kana, ThroughCodePage<kShiftJis>},
    {"Ascii", Ascii, ThroughAscii},
    {"Utf8ThroughCodePage1252", Ascii | Latin | Euro, Utf8ThroughLatin},
    {"Ucs4ThroughCodePage932", Ascii | Kana, Ucs4ThroughShiftJis},
    {"CodePage1252ToCodePage65001", Ascii | Latin | Euro, LatinToUtf8CodePage},
    {"Utf8ThroughAscii", Ascii, Utf8ThroughAsciiText},
    {"AsciiToCodePage932", Ascii, AsciiToShiftJis},
    {"ByValueUtf8ToCodePage1252", Ascii | Latin | Euro, ByValueUtf8ToCodePage},
};

class RoundTrip : public testing::TestWithParam<Route> {};

TEST_P(RoundTrip, KeepsEveryTextTheRouteCanHold)
{
    for (const SampleText& sample : Samples) {
        // Samples outside the mask are skipped without a message, so a mask of 0 would pass while
        // testing nothing.
        if ((GetParam().holds & sample.kind) == 0)
            continue;
        const widestring original(sample.text);
        EXPECT_EQ(GetParam().roundTrip(original), original) << "sample kind " << sample.kind;
    }
}

INSTANTIATE_TEST_SUITE_P(TextConversion, RoundTrip, testing::ValuesIn(Routes),
                         [](const testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });

std::string Bytes(std::initializer_list<unsigned> bytes) { return Units<std::string>(bytes); }

// One conversion's result as bytes (narrow) or as units widened to 32 bits (wide forms).
struct ExactCase {
    const char* name;
    // A lambda without captures converts to this pointer. The conversion therefore runs inside its
    // own test and not while the table is being initialized.
    std::u32string (*convert)();
    std::u32string expected;
};

// Copies unit by unit, which suits the unsigned char16_t and char32_t. Narrow text goes through
// WidenedBytes, because a signed char would be sign-extended.
template <class Text>
std::u32string Widened(const Text& text)
{
    return std::u32string(text.begin(), text.end());
}

std::u32string WidenedBytes(const std::string& bytes)
{
    std::u32string units;
    // The cast keeps a byte such as 0xC3 at 0xC3; from a signed char it would become 0xFFFFFFC3.
    for (const char byte : bytes)
        units.push_back(static_cast<unsigned char>(byte));
    return units;
}

// The emoji rows use U+1F600: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give 0xD83D and
// whose lower ten bits 0x200 give 0xDE00. A lone half, or two halves in the wrong order, becomes
// one '?' each when no default is given.
const ExactCase ExactCases[] = {
    {"Utf8ToWideTwoByte",
     [] { return Widened(ToWideString(Units<utf8string>({0x48, 0xC3, 0xA9}))); }, U"\u0048\u00E9"},
    {"Utf8ToWideFourByteIsPair",
     [] { return Widened(ToWideString(Units<utf8string>({0xF0, 0x9F, 0x98, 0x80}))); }, {0xD83D, 0xDE00}},
    {"WideToUtf8PairIsFourBytes",
     [] { return WidenedBytes(ToUtf8String(Units<widestring>({0xD83D, 0xDE00}))); },
     WidenedBytes(Bytes({0xF0, 0x9F, 0x98, 0x80}))},
    {"WideToUtf8KeepsMark",
     [] { return WidenedBytes(ToUtf8String(Units<widestring>({0xFEFF, 'A'}))); },
     WidenedBytes(Bytes({0xEF, 0xBB, 0xBF, 0x41}))},
    {"WideToUtf8LoneHighSurrogate",
     [] { return WidenedBytes(ToUtf8String(Units<widestring>({'a', 0xD83D, 'b'}))); }, U"a?b"},
    {"WideToUtf8LoneLowSurrogate",
     [] { return WidenedBytes(ToUtf8String(Units<widestring>({0xDE00, 0xD83D}))); }, U"??"},
    {"WideToUcs4PairsSurrogates",
     [] {
         ucs4string units;
         WideToUcs4(std::u16string(u"x\U0001F600"), units);
         return Widened(units);
     },
     U"x\U0001F600"},
    {"Ucs4ToWideAboveLargestCodePoint",
     [] {
         widestring w;
         // 0x110000 is the first value above Unicode. It becomes one '#', and the conversion goes
         // on with the 'a' behind it.
         Ucs4ToWide(Units<ucs4string>({0x110000, 'a'}), w, &Hash);
         return Widened(w);
     },
     U"#a"},
    {"Ucs4ToWideDefaultIsSignedByte",
     [] {
         // As a signed char 0xE9 is -23, and widening that to 16 bits gives 0xFFE9, not 0x00E9. A
         // default outside ASCII therefore does not arrive as the Latin letter of the same number.
         const char high = '\xE9';
         widestring w;
         Ucs4ToWide(Units<ucs4string>({0x110000}), w, &high);
         return Widened(w);
     },
     {0xFFE9}},
    {"Ucs4ToUtf8Top", [] {
         utf8string u;
         // Without a default character the replacement is '?'; the next row sends the same value
         // with '#'.
         Ucs4ToUtf8(Units<ucs4string>({0x80000000}), u);
         return WidenedBytes(u);
     }, U"?"},
    {"Ucs4ToUtf8TopWithDefault", [] {
         utf8string u;
         Ucs4ToUtf8(Units<ucs4string>({0x80000000}), u, &Hash);
         return WidenedBytes(u);
     }, U"#"},
    {"Ucs4ToUtf8BeyondUnicode", [] {
         utf8string u;
         // The first three values, among them the lone surrogate 0xD800, give one '#' each. Only
         // 0x10FFFF is encoded, as F4 8F BF BF.
         Ucs4ToUtf8(Units<ucs4string>({0x7FFFFFFF, 0x110000, 0xD800, 0x10FFFF}), u, &Hash);
         return WidenedBytes(u);
     }, WidenedBytes("###" + Bytes({0xF4, 0x8F, 0xBF, 0xBF}))},
    {"Ucs4ToUtf8Boundaries", [] {
         utf8string u;
         // The values lie on both sides of each change of length: 7F takes one byte, 80 to 7FF
         // two, 800 to FFFF three, and 10000 is the first with four.
         Ucs4ToUtf8(Units<ucs4string>({0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000}), u);
         return WidenedBytes(u);
     }, WidenedBytes(Bytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80}))},
    {"Utf8ToAscii", [] {
         ascstring a;
         // C3 A9 is one character, so it gives one '?' and not one for each byte.
         Utf8ToAscii(Units<utf8string>({0x41, 0xC3, 0xA9, 0x42}), a);
         return WidenedBytes(a);
     }, U"A?B"},
    {"Utf8ToAsciiWithDefault", [] {
         ascstring a;
         Utf8ToAscii(Units<utf8string>({0x41, 0xC3, 0xA9, 0x42}), a, "x");
         return WidenedBytes(a);
     }, U"AxB"},
    {"Utf8ToAsciiMark", [] {
         ascstring a;
         // The mark is not dropped: it is converted like any character, and ASCII has no place for
         // it.
         Utf8ToAscii(Units<utf8string>({0xEF, 0xBB, 0xBF, 0x41}), a);
         return WidenedBytes(a);
     }, U"?A"},
    {"WideToAsciiWithDefault", [] {
         ascstring a;
         // The surrogate pair is two units but one character, hence two '#' for three characters
         // in four units.
         WideToAscii(widestring(u"\u00E9\U0001F600x"), a, &Hash);
         return WidenedBytes(a);
     }, U"##x"},
    {"AsciiToUtf8StopsAtZero", [] {
         utf8string u;
         // The length 5 is given because the literal has a zero inside. The conversion stops at
         // that zero, unlike code page to wide, which keeps it in a case further down.
         AsciiToUtf8(ascstring("ab\0cd", 5), u);
         return WidenedBytes(u);
     }, U"ab"},
    {"WideToCodePage1252Euro", [] { return WidenedBytes(ToCodePageString(widestring(u"\u20AC"), Latin1252)); },
     {0x80}},
    {"WideToCodePage1252SystemDefault",
     [] { return WidenedBytes(ToCodePageString(widestring(u"\u3042"), Latin1252)); }, U"?"},
    {"WideToCodePage1252GivenDefault", [] {
         cpstring narrow(Latin1252);
         WideToCodePage(widestring(u"a\u3042"), narrow, &Hash);
         return WidenedBytes(narrow);
     }, U"a#"},
    {"WideToCodePage65001IgnoresDefault", [] {
         cpstring narrow(CP_UTF8);
         // WideCharToMultiByte refuses a default character together with CP_UTF8, so a given one
         // must be left out for the conversion to succeed.
         WideToCodePage(widestring(u"\u00E9"), narrow, &Hash);
         return WidenedBytes(narrow);
     }, WidenedBytes(Bytes({0xC3, 0xA9}))},
    {"WideToAnsiCodePageIgnoresDefaultForUtf8", [] {
         cpstring narrow(CP_ACP);
         // These bytes hold only while CP_ACP stands for UTF-8; with 1252 as the ANSI page the
         // letter would be the single byte E9.
         WideToCodePage(widestring(u"\u00E9"), narrow, &Hash);
         return WidenedBytes(narrow);
     }, WidenedBytes(Bytes({0xC3, 0xA9}))},
    {"Ucs4ToCodePageGivenDefault", [] {
         cpstring narrow(Latin1252);
         // Two different causes end in the same '#': 0x110000 is no character at all, and U+3042
         // is one that 1252 lacks.
         Ucs4ToCodePage(Units<ucs4string>({'a', 0x110000, 0x3042}), narrow, &Hash);
         return WidenedBytes(narrow);
     }, U"a##"},
    {"Utf8ToCodePageGivenDefault", [] {
         cpstring narrow(kShiftJis);
         // U+3042 is the pair 82 A0 in code page 932, while the euro sign is missing there and
         // takes the default.
         Utf8ToCodePage(ToUtf8String(widestring(u"\u3042\u20AC")), narrow, &Hash);
         return WidenedBytes(narrow);
     }, WidenedBytes(Bytes({0x82, 0xA0, '#'}))},
    {"CodePageToWideKeepsInnerZero",
     [] { return Widened(ToWideString(CodePageBytes(Latin1252, {'a', 0, 0xE9}))); }, {'a', 0, 0xE9}},
    {"CodePageToWideUtf8",
     [] { return Widened(ToWideString(CodePageBytes(CP_UTF8, {0xE2, 0x82, 0xAC}))); }, U"\u20AC"},
    {"CodePageToWideMarkIsKept",
     [] { return Widened(ToWideString(CodePageBytes(CP_UTF8, {0xEF, 0xBB, 0xBF, 'a'}))); }, U"\uFEFFa"},
};

class ExactConversion : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactConversion, GivesTheExpectedUnits) { EXPECT_EQ(GetParam().convert(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(TextConversion, ExactConversion, testing::ValuesIn(ExactCases),
                         [](const testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// Malformed input is refused as a whole and not repaired in part: the good 'A' behind the stray A9
// must not come through either.
const std::vector<unsigned> MalformedUtf8[] = {
    {0xC3},                    // truncated
    {0xA9, 0x41},              // stray trail byte
    {0xC0, 0xAF},              // overlong '/'
    {0xE0, 0x80, 0xAF},        // overlong '/'
    {0xF0, 0x80, 0x80, 0xAF},  // overlong '/'
    {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80},  // a surrogate pair encoded as two sequences
    {0xF4, 0x90, 0x80, 0x80},  // above U+10FFFF
    {0xF8, 0x88, 0x80, 0x80, 0x80},
    {0xEF, 0xBB, 0xBF},        // only a byte-order mark
};

TEST(TextConversion, MalformedUtf8GivesEmptyResults)
{
    for (const std::vector<unsigned>& bytes : MalformedUtf8) {
        utf8string bad;
        for (const unsigned byte : bytes)
            bad.push_back(static_cast<char>(byte));
        // Makes sure that the empty results below come from an invalid source and not from one
        // that converts to nothing.
        ASSERT_FALSE(bad.IsValid());

        // The destinations start out with text, so a conversion that returned early without
        // touching them would fail here.
        ucs4string units = Units<ucs4string>({'o', 'l', 'd'});
        Utf8ToUcs4(bad, units);
        EXPECT_TRUE(units.empty());
        widestring wide(u"old");
        Utf8ToWide(bad, wide);
        EXPECT_TRUE(wide.empty());
        ascstring ascii("old");
        Utf8ToAscii(bad, ascii);
        EXPECT_TRUE(ascii.empty());
        cpstring narrow("old", cpstring::UpToZero, Latin1252);
        Utf8ToCodePage(bad, narrow);
        EXPECT_TRUE(narrow.empty());
        // Source and destination share one encoding here, yet the bytes must not be handed on
        // unchecked.
        EXPECT_TRUE(ToCodePageString(bad, CP_UTF8).empty());
    }
}

TEST(TextConversion, InvalidNarrowSourcesGiveEmptyResults)
{
    // The text ends in a lead byte without its trail, so the 'a' in front is lost as well.
    const cpstring endsInLead = CodePageBytes(kShiftJis, {'a', 0x82});
    ASSERT_FALSE(endsInLead.IsValid());
    utf8string utf8;
    utf8 = "old";
    CodePageToUtf8(endsInLead, utf8);
    EXPECT_TRUE(utf8.empty());

    // C3 A9 would be a letter in UTF-8, but an ascstring admits only bytes below 0x80, so nothing
    // of the text is converted.
    const ascstring high = Units<ascstring>({'a', 0xC3, 0xA9});
    // Filled again because the call before has emptied it.
    utf8 = "old";
    AsciiToUtf8(high, utf8);
    EXPECT_TRUE(utf8.empty());
    EXPECT_TRUE(ToWideString(high).empty());
    cpstring narrow("old", cpstring::UpToZero, Latin1252);
    AsciiToCodePage(high, narrow);
    EXPECT_TRUE(narrow.empty());
}

TEST(TextConversion, OwnCodePageNumbersAreRefusedByWindows)
{
    widestring wide(u"old");
    // An ascstring can stand in for a code-page text, but it reports page 65502, which Windows
    // does not know. The conversion fails and must still clear the destination.
    CodePageToWide(ascstring("abc"), wide);
    EXPECT_TRUE(wide.empty());
    EXPECT_TRUE(ToWideString(cpstring("abc", cpstring::UpToZero, CodePageUcs4)).empty());

    ascstring ascii("old");
    // The same holds in the other direction, where the page comes from the destination.
    WideToCodePage(widestring(u"abc"), ascii);
    EXPECT_TRUE(ascii.empty());
    EXPECT_TRUE(ToCodePageString(widestring(), Latin1252).empty());
}

// The units behind the text, up to its old length, read from its unreleased storage.
template <class Text>
bool StaleUnitsAreZero(const Text& text, size_t oldLength)
{
    // Starts behind the terminator at size(): with two units left of 40 it looks at indexes 3 to
    // 39.
    for (size_t i = text.size() + 1; i < oldLength; ++i)
        if (text.data()[i] != 0)
            return false;
    return true;
}

TEST(TextConversion, OldDestinationUnitsAreZeroed)
{
    const size_t secretLength = 40;
    widestring wide(std::u16string(secretLength, u'S').c_str());
    Utf8ToWide(ToUtf8String(widestring(u"ab")), wide);
    EXPECT_EQ(wide, u"ab");
    EXPECT_TRUE(StaleUnitsAreZero(wide, secretLength));

    cpstring narrow(std::string(secretLength, 'S').c_str(), cpstring::UpToZero, Latin1252);
    WideToCodePage(widestring(u"ab"), narrow);
    EXPECT_EQ(narrow, "ab");
    EXPECT_TRUE(StaleUnitsAreZero(narrow, secretLength));

    utf8string utf8;
    utf8.assign(secretLength, 'S');
    // Zeroing has to happen on the failing path too; with an empty result indexes 1 to 39 are
    // checked.
    CodePageToUtf8(CodePageBytes(kShiftJis, {0x82}), utf8);  // invalid source: empty result
    EXPECT_TRUE(utf8.empty());
    EXPECT_TRUE(StaleUnitsAreZero(utf8, secretLength));
}

} // namespace

namespace {

// The UTF-8 form of one code point, through the conversions.
std::string EncodedCodePoint(char32_t codePoint)
{
    ucs4string units;
    units.push_back(codePoint);
    utf8string utf8;
    Ucs4ToUtf8(units, utf8);
    return utf8;
}

// True when bytes are exactly the shortest form of one code point that UTF-8 may hold.
bool IsCanonicalCharacter(const std::string& bytes)
{
    utf8string text;
    text.assign(bytes);
    ucs4string units;
    Utf8ToUcs4(text, units);
    // The size is tested first, so a refused text, which decodes to nothing, never reaches
    // units[0]. Encoding again guards against a decoder that is too lenient: if C0 AF were taken
    // as '/', the encoder would give the one byte 2F and the comparison would fail.
    return units.size() == 1 && EncodedCodePoint(units[0]) == bytes;
}

} // namespace

TEST(TextConversion, EveryCodePointRoundTripsThroughUtf8AndUtf16)
{
    // Behind a leading 'a', so that U+FEFF is a character and not a byte-order mark alone.
    for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        // Surrogates are not characters and would be replaced when encoded, so they cannot come
        // back unchanged.
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            continue;
        ucs4string units;
        units.push_back(U'a');
        units.push_back(codePoint);
        widestring wide;
        Ucs4ToWide(units, wide);
        ucs4string back;
        WideToUcs4(wide, back);
        utf8string utf8;
        Ucs4ToUtf8(units, utf8);
        ucs4string decoded;
        Utf8ToUcs4(utf8, decoded);
        // The length is checked as well, since two wide conversions with the same mistake could
        // cancel out: 'a' plus one unit makes 2, and above 0xFFFF 'a' plus a pair makes 3.
        if (back != units || decoded != units || wide.size() != (codePoint > 0xFFFF ? 3u : 2u)) {
            ADD_FAILURE() << std::hex << static_cast<unsigned>(codePoint);
            // Stops at the first bad code point instead of reporting up to a million of them.
            return;
        }
    }
}

TEST(TextConversion, Utf8AcceptsOnlyTheShortestForms)
{
    // Every sequence of a non-ASCII lead and any second byte, those followed by a continuation byte,
    // and four-byte ones over every lead and second byte: valid exactly when they are the encoder's
    // form of the one code point they decode to.
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            const std::string two{static_cast<char>(lead), static_cast<char>(second)};
            utf8string text;
            text.assign(two);
            ASSERT_EQ(text.IsValid(), IsCanonicalCharacter(two)) << std::hex << lead << ' ' << second;
            // For leads below 0xE0 the upper bound 0x7F lies under the start, so the loop does not
            // run. Leads from 0xF0 on do run through it, and their three bytes must be refused as
            // cut short.
            for (unsigned third = 0x80; third <= (lead >= 0xE0 ? 0xBFu : 0x7Fu); ++third) {
                const std::string three = two + static_cast<char>(third);
                text.assign(three);
                ASSERT_EQ(text.IsValid(), IsCanonicalCharacter(three)) << std::hex << lead << ' ' << second;
            }
            if (lead >= 0xF0) {
                // Two fixed trail bytes are enough, because the second byte already decides
                // whether the value is overlong or too large: F0 8F is below the range, F0 90 and
                // F4 8F are inside, and F4 90 is above.
                const std::string four = two + "\x80\x80";
                text.assign(four);
                ASSERT_EQ(text.IsValid(), IsCanonicalCharacter(four)) << std::hex << lead << ' ' << second;
            }
        }
    }
}
