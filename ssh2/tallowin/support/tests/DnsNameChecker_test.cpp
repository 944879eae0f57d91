/*
 * Runs DNS name validation over wide text and UTF-8 and expects the same answer from both wherever
 * both can express the name. The main table pairs names with flags for wildcards, prefixes and
 * non-ASCII characters. Further tests cover what differs between the encodings: malformed byte
 * sequences, characters outside the BMP and the length limit, which counts units of the encoding.
 */
#include "foundation/DnsNameChecker.h"
#include "testsupport/Bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ToUtf8;

// The cast relies on WCHAR being a 16-bit unit like char16_t, as it is on Windows. The length is
// passed along, so no terminator is needed.
bool Wide(std::uint32_t flags, const std::u16string& name)
{
    return ValidateDnsName(flags, reinterpret_cast<const WCHAR*>(name.data()), static_cast<std::uint32_t>(name.size()));
}

bool Utf8(std::uint32_t flags, const std::string& name)
{
    return ValidateDnsNameUtf8(flags, reinterpret_cast<const unsigned char*>(name.data()),
                               static_cast<std::uint32_t>(name.size()));
}

struct NameCase {
    // Becomes part of the test name, so it has to be unique within its table and hold only
    // letters, digits or underscores.
    const char* label;
    std::u16string name;
    std::uint32_t flags;
    bool accepted;
};

// Several names appear twice to show that the flag decides: "a." is refused as a whole name but
// passes with DnsPrefixOnly, since another label may follow. "a.." fails even as a prefix, because
// nothing appended could repair the empty label.
const NameCase kNameCases[] = {
    {"plainName", u"host.example.com", 0, true},
    {"upperCaseKept", u"Host.EXAMPLE", 0, true},
    {"hyphenInside", u"a-b", 0, true},
    {"twoHyphensInARow", u"a--b", 0, true},
    {"digitLabels", u"1.2", 0, true},
    {"longLabelNotLimited", std::u16string(100, u'x'), 0, true},
    {"wildcardAlone", u"*", DnsAllowWildcard, true},
    {"wildcardFirstLabel", u"*.example", DnsAllowWildcard, true},
    {"wildcardWithoutFlag", u"*.example", 0, false},
    {"wildcardLastLabel", u"example.*", DnsAllowWildcard, false},
    {"wildcardInLabel", u"ex*ample", DnsAllowWildcard, false},
    {"wildcardThenLabelChar", u"*a", DnsAllowWildcard, false},
    {"leadingHyphen", u"-a", 0, false},
    {"trailingHyphen", u"a-", 0, false},
    {"hyphenBeforeDot", u"a-.b", 0, false},
    {"twoDots", u"a..b", 0, false},
    {"leadingDot", u".a", 0, false},
    {"trailingDot", u"a.", 0, false},
    {"empty", u"", 0, false},
    {"space", u"a b", 0, false},
    {"underscore", u"a_b", 0, false},
    {"prefixTrailingDot", u"a.", DnsPrefixOnly, true},
    {"prefixTrailingHyphen", u"a-", DnsPrefixOnly, true},
    {"prefixEmpty", u"", DnsPrefixOnly, true},
    {"prefixTwoDots", u"a..", DnsPrefixOnly, false},
    {"nonAsciiWithoutFlag", u"caf\u00e9", 0, false},
    {"nonAsciiWithFlag", u"caf\u00e9.example", DnsAllowNonAscii, true},
    {"nonAsciiStartsLabel", u"\u00e9t\u00e9", DnsAllowNonAscii, true},
};

class DnsNames : public testing::TestWithParam<NameCase> {};

// Holds only for names whose characters fit one UTF-16 unit, as those in the table do; characters
// above that range have their own test below.
TEST_P(DnsNames, SameAnswerAsWideTextAndUtf8)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(Wide(c.flags, c.name), c.accepted);
    EXPECT_EQ(Utf8(c.flags, ToUtf8(c.name)), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, DnsNames, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct Utf8Case {
    const char* label;
    // Built from a literal, so it would end at a zero byte. The overlong NUL row has none: it
    // spells the character as C0 80.
    std::string bytes;
    bool accepted;
};

// Byte sequences only UTF-8 input can carry; all with DnsAllowNonAscii.
const Utf8Case kUtf8Cases[] = {
    {"overlongNul", "a\xC0\x80", false},
    {"loneContinuation", "a\x80", false},
    {"endsInsideSequence", "a\xC3", false},
    {"surrogateEncoded", "a\xED\xA0\x80", false},
    {"aboveMaxCodePoint", "a\xF4\x90\x80\x80", false},
    {"byteF5", "a\xF5\x80\x80\x80", false},
    {"overlongThreeBytes", "a\xE0\x80\x80", false},
    {"fourByteCharacter", "a\xF0\x9F\x98\x80", true},
    {"threeByteCharacter", "\xE2\x82\xAC.b", true},
};

class DnsNamesUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(DnsNamesUtf8, StrictDecoding)
{
    EXPECT_EQ(Utf8(DnsAllowNonAscii, GetParam().bytes), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, DnsNamesUtf8, testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.label); });

// U+1F600 reaches the wide check as the surrogate pair D83D DE00, which is refused, and the UTF-8
// check as the four bytes F0 9F 98 80, which decode to one character.
TEST(DnsNames, CharacterAboveBmpOnlyAsUtf8)
{
    const std::u16string name = u"a\U0001F600";
    EXPECT_FALSE(Wide(DnsAllowNonAscii, name));
    EXPECT_TRUE(Utf8(DnsAllowNonAscii, ToUtf8(name)));
}

// A UTF-8 unit wider than a byte is refused, not cut: 0x141 would otherwise pass as 'A'.
TEST(DnsNameChecker, Utf8UnitAboveAByteIsRefused)
{
    DnsNameChecker checker(DnsAllowNonAscii, DnsNameChecker::Input::Utf8);
    EXPECT_FALSE(checker.AcceptChar(0x141));
    // A new checker, so the refusal above cannot influence this answer.
    DnsNameChecker same(DnsAllowNonAscii, DnsNameChecker::Input::Utf8);
    EXPECT_TRUE(same.AcceptChar(0x41));
}

TEST(DnsNames, PrefixModePassesAnIncompleteUtf8Sequence)
{
    // C3 opens a two-byte sequence, and its second byte may still come. The same bytes without the
    // prefix flag are refused in the table above.
    EXPECT_TRUE(Utf8(DnsAllowNonAscii | DnsPrefixOnly, "a\xC3"));
}

// 253 units pass, 254 fail whatever they hold; UTF-8 counts bytes, wide text code units.
TEST(DnsNames, LengthLimitInUnits)
{
    // Puts a dot at every fourth position, the last at index 251, so the 253rd unit is a letter. A
    // dot there would fail for another reason than the length.
    std::u16string name;
    while (name.size() < 253)
        name += name.size() % 4 == 3 ? u'.' : u'a';
    ASSERT_EQ(name.back(), u'a');
    EXPECT_TRUE(Wide(0, name));
    EXPECT_TRUE(Utf8(0, ToUtf8(name)));
    // The name stays well formed with one more letter, so only the length can cause the refusals
    // that follow.
    name += u'a';
    EXPECT_FALSE(Wide(0, name));
    EXPECT_FALSE(Utf8(0, ToUtf8(name)));
    // Prefix mode does not lift the limit: a name that is already too long cannot become valid by
    // growing.
    EXPECT_FALSE(Wide(DnsPrefixOnly, name));

    // é is one UTF-16 unit but two UTF-8 bytes, so 127 of them are within the limit as wide text
    // and exceed it with 254 bytes.
    const std::u16string accented(127, u'\u00e9');
    EXPECT_TRUE(Wide(DnsAllowNonAscii, accented));
    EXPECT_FALSE(Utf8(DnsAllowNonAscii, ToUtf8(accented)));
}

} // namespace
