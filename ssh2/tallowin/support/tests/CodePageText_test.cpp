/*
 * Converts texts between UTF-16 and several code pages and compares the results with byte strings
 * written out by hand. One parameterised test sends a row through the string, byte vector and
 * DuDarString destinations, which must agree byte for byte, and then converts the bytes back.
 * Separate tests cover null input and the overloads that write into a std::u16string.
 */
#include "ssh2/tallowin/support/CodePageText.h"

#include <gtest/gtest.h>

namespace {

struct ConversionCase {
    const char* label;
    UINT codePage;
    std::u16string wide;
    std::string bytes;
    std::u16string back;  // what the bytes convert back to
};

// The ASCII row shows why the way back has its own column: é has no ASCII form, so "café" becomes
// "caf?" and stays "caf?".
const ConversionCase kConversions[] = {
    {"utf8", 65001, u"caf\u00e9 \u20ac", "caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00e9 \u20ac"},
    {"asciiDefaultCharacter", 65502, u"caf\u00e9", "caf?", u"caf?"},
    {"westernPage", 1252, u"caf\u00e9", "caf\xE9", u"caf\u00e9"},
    {"empty", 65001, u"", "", u""},
};

class CodePageTexts : public testing::TestWithParam<ConversionCase> {};

TEST_P(CodePageTexts, BothWays)
{
    const ConversionCase& c = GetParam();
    EXPECT_EQ(WideToStdString(c.wide, c.codePage), c.bytes);

    datavect<char> bytes;
    EXPECT_EQ(WideToBytes(c.wide, c.codePage, bytes), 0u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    // The vector still holds the first result, so this also shows that a second call replaces the
    // content instead of appending.
    EXPECT_EQ(WideToBytes(widestring(c.wide.data(), DWORD(c.wide.size())), c.codePage, bytes), 0u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);

    // Starts non-empty, so the shorter results, such as the empty one, show that no old text is
    // left behind.
    DuDarString text("previous");
    EXPECT_EQ(WideToDuDarString(c.wide, c.codePage, text), 0u);
    EXPECT_EQ(std::string(text.c_str(), text.size()), c.bytes);

    EXPECT_EQ(BytesToWide(c.bytes.data(), DWORD(c.bytes.size()), c.codePage), c.back);
}

INSTANTIATE_TEST_SUITE_P(Table, CodePageTexts, testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8TextToWide, NullIsEmpty)
{
    EXPECT_EQ(Utf8TextToWide(nullptr), u"");
    EXPECT_EQ(Utf8TextToWide("\xC3\xA9t\xC3\xA9"), u"\u00e9t\u00e9");
}

TEST(StandardWideDestinations, SameAsTheWidestringForms)
{
    std::u16string out = u"old";
    utf8string utf8;
    utf8.assign("\xE2\x82\xAC");
    Utf8ToWide(utf8, out);
    EXPECT_EQ(out, u"\u20ac");
    AsciiToWide(ascstring("plain"), out);
    EXPECT_EQ(out, u"plain");
    CodePageToWide(cpstring("\xE9", cpstring::UpToZero, 1252), out);
    EXPECT_EQ(out, u"\u00e9");
}

} // namespace
