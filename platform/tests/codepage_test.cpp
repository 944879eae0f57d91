/*
 * Checks text conversion between code pages and UTF-16, the information calls about pages, the
 * configured ANSI and OEM pages, and lower-casing. ToWide and ToBytes wrap the two conversion
 * calls as a size query followed by the real call, and the tables of bytes and text run through
 * them. ExpectFailures runs calls that must return 0 and compares the last error. Tests that
 * depend on the ANSI or OEM page use the ConfiguredCodePages fixture, because environment
 * variables choose those pages. Environment and console pages belong to the whole process, so the
 * tests that change them put them back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// MultiByteToWideChar with a size query first; nullopt (and the last error) when either call fails.
std::optional<std::u16string> ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0)
{
    // The length is passed explicitly, so embedded nulls are converted and no terminator is added.
    // An empty string would pass length 0, which the call refuses, and so gives nullopt.
    const int size = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(size), u'\0');
    // The second call must write exactly as many units as the first announced; any other count
    // also gives nullopt.
    if (MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size) != size)
        return std::nullopt;
    return wide;
}

// The counterpart of ToWide. usedDefault goes to both calls, so the caller sees what the
// converting call left in it. The last error stays as the failing call set it.
std::optional<std::string> ToBytes(UINT codePage, const std::u16string& wide, DWORD flags = 0,
                                   const char* defaultChar = nullptr, BOOL* usedDefault = nullptr)
{
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, defaultChar, usedDefault);
    if (size == 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, bytes.data(), size, defaultChar, usedDefault) != size)
        return std::nullopt;
    return bytes;
}

// One text in both forms. Each row is checked in both directions, so only pairs that convert back
// to the same bytes belong here.
struct RoundTrip {
    UINT codePage;
    std::string bytes;
    std::u16string wide;
};

class CodePageRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CodePageRoundTrip, ConvertsBothWays)
{
    const auto& c = GetParam();
    EXPECT_EQ(ToWide(c.codePage, c.bytes), c.wide);
    // The strict flag must accept the same input, so the 1252 bytes that map to C1 controls count
    // as valid.
    EXPECT_EQ(ToWide(c.codePage, c.bytes, MB_ERR_INVALID_CHARS), c.wide);
    EXPECT_EQ(ToBytes(c.codePage, c.wide), c.bytes);
}

// The 932 row mixes widths: two two-byte characters and two single bytes, so six bytes give four
// units. In the long UTF-8 row, characters of 1, 2, 3 and 4 bytes give five units, as the last
// needs a surrogate pair. Literals are split where a following letter would be read as another hex
// digit, and the last row states its length because its text contains a null.
INSTANTIATE_TEST_SUITE_P(Pages, CodePageRoundTrip, testing::Values(
    RoundTrip{1252, "A\x80\xE9\x9F", u"A\u20AC\u00E9\u0178"},
    RoundTrip{1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"}, // undefined bytes map to C1
    RoundTrip{1250, "\x8A\xE8", u"\u0160\u010D"},
    RoundTrip{1251, "\xC0\xFF", u"\u0410\u044F"},
    RoundTrip{1253, "\xC1\xF9", u"\u0391\u03C9"},
    RoundTrip{1254, "\xD0\xFD", u"\u011E\u0131"},
    RoundTrip{1255, "\xE0", u"\u05D0"},
    RoundTrip{1256, "\xC7", u"\u0627"},
    RoundTrip{1257, "\xC0", u"\u0104"},
    RoundTrip{1258, "A\xC3\xCC", u"A\u0102\u0300"}, // no composition
    RoundTrip{874, "\xA1", u"\u0E01"},
    RoundTrip{437, "\x82\xDB", u"\u00E9\u2588"},
    RoundTrip{850, "\x82\xD5", u"\u00E9\u0131"},
    RoundTrip{866, "\x80", u"\u0410"},
    RoundTrip{28591, "\xE9\x80", u"\u00E9\u0080"},
    RoundTrip{28605, "\xA4", u"\u20AC"},
    RoundTrip{932, "\x82\xA0\x83\x41\xB1\x5C", u"\u3042\u30A2\uFF71\\"},
    RoundTrip{936, "\xC4\xE3" "a", u"\u4F60a"},
    RoundTrip{949, "\xB0\xA1", u"\uAC00"},
    RoundTrip{950, "\xA4\x40", u"\u4E00"},
    RoundTrip{CP_UTF8, "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"A\u00E9\u20AC\U0001F600"},
    RoundTrip{CP_UTF8, std::string("a\0b", 3), std::u16string(u"a\0b", 3)}));

struct DecodeCase {
    const char* what;
    UINT codePage;
    std::string bytes;
    std::u16string wide; // the result without MB_ERR_INVALID_CHARS; that flag refuses every one of these
};

class InvalidInput : public testing::TestWithParam<DecodeCase> {};

TEST_P(InvalidInput, IsReplacedOrRefused)
{
    const auto& c = GetParam();
    EXPECT_EQ(ToWide(c.codePage, c.bytes), c.wide) << c.what;
    // Cleared first, so an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(ToWide(c.codePage, c.bytes, MB_ERR_INVALID_CHARS), std::nullopt) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.what;
}

// In UTF-8 a cut-off but well-begun sequence gives one U+FFFD: E2 82 before "A" gives one, and the
// "A" survives. Bytes that cannot form a sequence give one each, so ED A0 80 gives three and F4 90
// 80 80 four. Page 932 replaces with U+30FB and drops a lead byte at the end, while 1253 gives a
// question mark.
INSTANTIATE_TEST_SUITE_P(Pages, InvalidInput, testing::Values(
    DecodeCase{"truncated at the end", CP_UTF8, "a\xC3", u"a\uFFFD"},
    DecodeCase{"truncated before a letter", CP_UTF8, "\xE2\x82" "A", u"\uFFFDA"},
    DecodeCase{"lone trail byte", CP_UTF8, "\x80" "b", u"\uFFFDb"},
    DecodeCase{"overlong", CP_UTF8, "\xC0\x80", u"\uFFFD\uFFFD"},
    DecodeCase{"encoded surrogate", CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    DecodeCase{"above U+10FFFF", CP_UTF8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    DecodeCase{"0xFF", CP_UTF8, "\xFF", u"\uFFFD"},
    DecodeCase{"lead byte at the end is dropped", 932, "A\x82", u"A"},
    DecodeCase{"lead byte before a control", 932, "\x82\x0A", u"\u30FB\n"},
    DecodeCase{"undefined pair", 932, "\xEB\x40", u"\u30FB"},
    DecodeCase{"undefined single byte", 1253, "\xAA", u"?"}));

TEST(MultiByteToWideChar, MinusOneLengthIncludesTheTerminator)
{
    WCHAR buffer[8];
    // A length of -1 means "up to and including the null", so "abc" needs 4 units. In the last
    // check U+00E9 takes two bytes and the terminator a third.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, buffer, 8), 4);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
}

// A call that must fail, with the last error it must leave.
struct FailingCall {
    const char* what;
    std::function<int()> call;
    DWORD error;
};

// Runs each call with a cleared last error, so the code found afterwards was set by that call. The
// lambdas run before this returns, so they may capture the test's locals by reference.
void ExpectFailures(const std::vector<FailingCall>& cases)
{
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(Conversion, InsufficientBuffersFail)
{
    // Both buffers are one element too small for their cases. "ab" with its terminator, and "a"
    // with a surrogate pair, need 3 units of 2; "abc" with a two-byte character, and "ab" with a
    // three-byte one, need 5 bytes of 4.
    WCHAR wide[2];
    char narrow[4];
    ExpectFailures({
        {"terminator does not fit", [&] { return MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 2); }, ERROR_INSUFFICIENT_BUFFER},
        {"surrogate pair needs two units", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a\xF0\x9F\x98\x80", 5, wide, 2); }, ERROR_INSUFFICIENT_BUFFER},
        {"double-byte character needs two bytes", [&] { return WideCharToMultiByte(932, 0, u"abc\u3042", 4, narrow, 4, nullptr, nullptr); }, ERROR_INSUFFICIENT_BUFFER},
        {"UTF-8 sequence needs three bytes", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"ab\u20AC", 3, narrow, 4, nullptr, nullptr); }, ERROR_INSUFFICIENT_BUFFER},
    });
    // The same text as the last failing case fits exactly in five bytes, so the limit is not off
    // by one.
    char five[5];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab\u20AC", 3, five, 5, nullptr, nullptr), 5);
}

TEST(Conversion, BadArgumentsAndFlagsFail)
{
    WCHAR wide[4];
    char narrow[4];
    BOOL used = FALSE;
    // The buffers are large enough for one character, so a failure here comes from the arguments,
    // the flags or the input. The lead byte alone must fail even as a size query: dropping it
    // leaves nothing, and a result of 0 means failure, whereas "A" followed by the same byte
    // converts to "A".
    ExpectFailures({
        {"zero length", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"length below -1", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", -2, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"null source", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"negative size", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, wide, -1); }, ERROR_INVALID_PARAMETER},
        {"null buffer with a size", [&] { return MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 4); }, ERROR_INVALID_PARAMETER},
        {"unknown page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"UTF-16 is not a byte page", [&] { return MultiByteToWideChar(1200, 0, "a", 1, wide, 4); }, ERROR_INVALID_PARAMETER},
        {"private ASCII number", [&] { return WideCharToMultiByte(65502, 0, u"a", 1, narrow, 4, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
        {"zero wide length", [&] { return WideCharToMultiByte(1252, 0, u"a", 0, narrow, 4, nullptr, nullptr); }, ERROR_INVALID_PARAMETER},
        {"UTF-8 takes no default character", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, "*", nullptr); }, ERROR_INVALID_PARAMETER},
        {"UTF-8 takes no used-default flag", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used); }, ERROR_INVALID_PARAMETER},
        {"a lead byte alone gives nothing", [&] { return MultiByteToWideChar(932, 0, "\x82", 1, nullptr, 0); }, ERROR_NO_UNICODE_TRANSLATION},
        {"UTF-8 takes no precomposed flag", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); }, ERROR_INVALID_FLAGS},
        {"composition not supported", [&] { return MultiByteToWideChar(1252, MB_COMPOSITE, "a", 1, wide, 4); }, ERROR_INVALID_FLAGS},
        {"strict flag is for UTF-8 only", [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 4, nullptr, nullptr); }, ERROR_INVALID_FLAGS},
    });
}

TEST(WideCharToMultiByte, LoneSurrogatesToUtf8)
{
    // An unpaired surrogate becomes EF BF BD, the UTF-8 form of U+FFFD, and the text around it is
    // kept.
    EXPECT_EQ(ToBytes(CP_UTF8, u"\xD800" "A"), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(ToBytes(CP_UTF8, u"A\xDC00"), "A\xEF\xBF\xBD");
    EXPECT_EQ(ToBytes(CP_UTF8, u"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD"); // reversed pair
    SetLastError(0);
    EXPECT_EQ(ToBytes(CP_UTF8, u"\xD800" "A", WC_ERR_INVALID_CHARS), std::nullopt);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // The strict flag refuses only unpaired halves; a proper pair still becomes one four-byte
    // sequence.
    EXPECT_EQ(ToBytes(CP_UTF8, u"\xD83D\xDE00", WC_ERR_INVALID_CHARS), "\xF0\x9F\x98\x80");
}

TEST(WideCharToMultiByte, DefaultCharacter)
{
    // A null defaultChar asks for the page's own replacement, and used says whether a replacement
    // was written. A best-fit match is not one: U+00A5 in page 932 becomes 5C with used FALSE, but
    // with WC_NO_BEST_FIT_CHARS it becomes "?" with used TRUE. A surrogate pair is replaced once,
    // not once for each half.
    struct Case {
        const char* what;
        UINT codePage;
        std::u16string wide;
        const char* defaultChar;
        DWORD flags;
        std::string bytes;
        BOOL used;
    } cases[] = {
        {"all mapped", 1252, u"A\u00E9", nullptr, 0, "A\xE9", FALSE},
        {"page default", 1252, u"A\u4E00", nullptr, 0, "A?", TRUE},
        {"given default", 1252, u"A\u4E00B", "*", 0, "A*B", TRUE},
        {"pair is one character", 1252, u"\U0001F600", nullptr, 0, "?", TRUE},
        {"lone surrogate", 932, u"\xD800", nullptr, 0, "?", TRUE},
        {"double-byte default", 932, u"\u0100", "\x81\x45", 0, "\x81\x45", TRUE},
        {"best fit", 932, u"\u00A5", nullptr, 0, "\x5C", FALSE},
        {"no best fit", 932, u"\u00A5", nullptr, WC_NO_BEST_FIT_CHARS, "?", TRUE},
    };
    for (const auto& c : cases) {
        // Starts as neither TRUE nor FALSE, so a call that never writes the flag fails the
        // comparison.
        BOOL used = 2;
        EXPECT_EQ(ToBytes(c.codePage, c.wide, c.flags, c.defaultChar, &used), c.bytes) << c.what;
        EXPECT_EQ(used, c.used) << c.what;
    }
}

TEST(CodePageInfo, LeadByteTables)
{
    CPINFO info{};
    ASSERT_TRUE(GetCPInfo(932, &info));
    EXPECT_EQ(info.MaxCharSize, 2u);
    EXPECT_EQ(info.DefaultChar[0], '?');
    // Lead bytes are listed as inclusive pairs, here 81 to 9F and E0 to FC, with zeros after them.
    // The whole array is compared, so the zero tail is checked too.
    const BYTE expected932[MAX_LEADBYTES] = {0x81, 0x9F, 0xE0, 0xFC};
    EXPECT_EQ(std::basic_string<BYTE>(info.LeadByte, MAX_LEADBYTES), std::basic_string<BYTE>(expected932, MAX_LEADBYTES));

    ASSERT_TRUE(GetCPInfo(1252, &info));
    EXPECT_EQ(info.MaxCharSize, 1u);
    // info still holds the ranges of page 932, so this also shows that a single-byte page clears
    // them.
    EXPECT_EQ(std::basic_string<BYTE>(info.LeadByte, MAX_LEADBYTES), std::basic_string<BYTE>(MAX_LEADBYTES, 0));

    ASSERT_TRUE(GetCPInfo(CP_UTF8, &info));
    EXPECT_EQ(info.MaxCharSize, 4u);

    // Tests the edges of both 932 ranges: A0 lies in the gap between them and FD just past the
    // end. C3 starts a sequence in UTF-8, but lead bytes in this sense exist only in double-byte
    // pages.
    struct LeadCase {
        UINT codePage;
        BYTE byte;
        BOOL lead;
    } leads[] = {{932, 0x81, TRUE}, {932, 0x9F, TRUE}, {932, 0xA0, FALSE}, {932, 0xE0, TRUE}, {932, 0xFC, TRUE},
                 {932, 0xFD, FALSE}, {932, 0x41, FALSE}, {936, 0xFE, TRUE}, {1252, 0x81, FALSE}, {CP_UTF8, 0xC3, FALSE}};
    for (const auto& c : leads)
        EXPECT_EQ(IsDBCSLeadByteEx(c.codePage, c.byte), c.lead) << c.codePage << " " << int(c.byte);

    SetLastError(0);
    EXPECT_FALSE(GetCPInfo(12345, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
}

TEST(CodePageInfo, ExtendedInformation)
{
    CPINFOEXA narrow{};
    ASSERT_TRUE(GetCPInfoExA(1252, 0, &narrow));
    EXPECT_EQ(narrow.CodePage, 1252u);
    EXPECT_STREQ(narrow.CodePageName, "1252 (ANSI - Latin I)");
    EXPECT_EQ(narrow.UnicodeDefaultChar, u'?');

    CPINFOEXW wide{};
    ASSERT_TRUE(GetCPInfoExW(932, 0, &wide));
    // The wide default character of page 932 is U+30FB, although its byte default, checked in
    // LeadByteTables, is a question mark.
    EXPECT_EQ(wide.UnicodeDefaultChar, u'\u30FB');
    EXPECT_EQ(std::u16string(wide.CodePageName), u"932 (ANSI/OEM - Japanese Shift-JIS)");
    // The second argument is a flags word that must be 0; 1 is refused even for a valid page.
    EXPECT_FALSE(GetCPInfoExW(932, 1, &wide));
}

TEST(CodePageInfo, ValidPages)
{
    for (UINT page : {437u, 850u, 932u, 936u, 949u, 950u, 1250u, 1252u, 1258u, 28591u, 65001u})
        EXPECT_TRUE(IsValidCodePage(page)) << page;
    // 0 and 1 are CP_ACP and CP_OEMCP, which stand for a configured page and are not pages
    // themselves. 1200 is UTF-16, which is not a byte page.
    for (UINT page : {0u, 1u, 1200u, 1201u, 12345u, 65501u, 65502u})
        EXPECT_FALSE(IsValidCodePage(page)) << page;
}

// Sets or clears the code-page variables for one test and restores them afterwards.
class ConfiguredCodePages : public testing::Test {
protected:
    // Save also removes each variable, so every test starts with neither set, whatever the
    // environment of the test run holds.
    void SetUp() override
    {
        Save("SUITE_ANSI_CODEPAGE", m_ansi);
        Save("SUITE_OEM_CODEPAGE", m_oem);
    }
    void TearDown() override
    {
        Restore("SUITE_ANSI_CODEPAGE", m_ansi);
        Restore("SUITE_OEM_CODEPAGE", m_oem);
    }
    // The last argument makes setenv replace a value that is already there.
    static void Set(const char* name, const char* value) { setenv(name, value, 1); }

private:
    // Copies the value before unsetenv, as the pointer from getenv refers to the environment
    // itself. saved stays empty when the variable was absent, and Restore then removes it instead
    // of setting it to an empty text.
    static void Save(const char* name, std::optional<std::string>& saved)
    {
        if (const char* value = getenv(name))
            saved = value;
        unsetenv(name);
    }
    static void Restore(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            setenv(name, saved->c_str(), 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> m_ansi, m_oem;
};

TEST_F(ConfiguredCodePages, DefaultIsUtf8)
{
    // With neither variable set, both pages are 65001, and CP_ACP converts U+00E9 to two bytes.
    EXPECT_EQ(GetACP(), 65001u);
    EXPECT_EQ(GetOEMCP(), 65001u);
    EXPECT_FALSE(IsDBCSLeadByte(0xC3));
    EXPECT_EQ(ToBytes(CP_ACP, u"\u00E9"), "\xC3\xA9");
}

TEST_F(ConfiguredCodePages, EnvironmentNamesThePages)
{
    Set("SUITE_ANSI_CODEPAGE", "1252");
    Set("SUITE_OEM_CODEPAGE", "437");
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    // U+00E9 is E9 in page 1252 but 82 in page 437, so these two lines show that CP_ACP and
    // CP_OEMCP follow different variables.
    EXPECT_EQ(ToBytes(CP_ACP, u"\u00E9"), "\xE9");
    EXPECT_EQ(ToBytes(CP_OEMCP, u"\u00E9"), "\x82");
    CPINFOEXA info{};
    ASSERT_TRUE(GetCPInfoExA(CP_ACP, 0, &info));
    // The result names the real page, not the CP_ACP placeholder that was passed in.
    EXPECT_EQ(info.CodePage, 1252u);

    // Replacing the value after the page has been used must take effect on the next call; 0x81 is
    // not a lead byte in page 1252.
    Set("SUITE_ANSI_CODEPAGE", "932");
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
}

// Each step first has the page read, then changes the environment in one way; the next call sees the change.
TEST_F(ConfiguredCodePages, EveryChangeOfTheEnvironmentIsSeen)
{
    // An unrelated variable, added and removed to shift where the ANSI variable stands in the
    // environment without changing its value.
    const char* const other = "SUITE_CODEPAGE_TEST_OTHER";
    // The steps run in order, and each builds on the environment the one before left, so they
    // cannot be reordered or dropped singly.
    struct Step {
        const char* what;
        std::function<void()> change;
        UINT expected;
    } steps[] = {
        {"another variable added", [&] { Set(other, "x"); }, 65001},
        {"the variable added after it", [] { Set("SUITE_ANSI_CODEPAGE", "1252"); }, 1252},
        {"its value replaced", [] { Set("SUITE_ANSI_CODEPAGE", "850"); }, 850},
        {"a variable before it removed", [&] { unsetenv(other); }, 850},
        {"the value set back", [] { Set("SUITE_ANSI_CODEPAGE", "1252"); }, 1252},
        {"the variable removed", [] { unsetenv("SUITE_ANSI_CODEPAGE"); }, 65001},
        {"another variable added last", [&] { Set(other, "y"); }, 65001},
        {"that one removed and the variable added in its place", [&] {
             // One variable goes and another comes, so the number of variables stays the same;
             // noticing the change by their count alone would miss it.
             unsetenv(other);
             Set("SUITE_ANSI_CODEPAGE", "932");
         }, 932},
    };
    for (const Step& step : steps) {
        GetACP();
        step.change();
        EXPECT_EQ(GetACP(), step.expected) << step.what;
    }
    // The fixture restores only the two code-page variables, so this one has to be removed here.
    unsetenv(other);
}

TEST_F(ConfiguredCodePages, EachThreadSeesTheConfiguredPage)
{
    Set("SUITE_OEM_CODEPAGE", "437");
    EXPECT_EQ(GetOEMCP(), 437u);
    UINT seen = 0;
    // Joined before seen is read, so the two threads never touch it at the same time. The main
    // thread has already asked for the page, so the new thread must get the right answer on its
    // own first call.
    std::thread([&] { seen = GetOEMCP(); }).join();
    EXPECT_EQ(seen, 437u);
}

TEST_F(ConfiguredCodePages, UnknownValuesFallBackToUtf8)
{
    // Covers text that is no number, an unknown page, trailing characters, an empty value, and two
    // numbers that IsValidCodePage refuses as well. Each must fall back to 65001, not stop at the
    // digits that could be read.
    for (const char* value : {"abc", "99999", "1252x", "", "1", "65502"}) {
        Set("SUITE_ANSI_CODEPAGE", value);
        EXPECT_EQ(GetACP(), 65001u) << value;
    }
}

TEST(ConsoleCodePages, SetAndRefuse)
{
    const UINT input = GetConsoleCP(), output = GetConsoleOutputCP();
    ASSERT_TRUE(SetConsoleOutputCP(1252));
    EXPECT_EQ(GetConsoleOutputCP(), 1252u);
    // Input and output pages are separate, so setting one must leave the other alone.
    EXPECT_EQ(GetConsoleCP(), input);
    SetLastError(0);
    EXPECT_FALSE(SetConsoleCP(12345));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A refused page must leave the current one in place.
    EXPECT_EQ(GetConsoleCP(), input);
    ASSERT_TRUE(SetConsoleOutputCP(output));
}

TEST(CharLower, WideText)
{
    std::u16string text = u"ABC xyz \u00C9\u0391\u0416 1! \U00010400";
    // The text is changed in place and the same pointer comes back. U+10400 has a lower-case form,
    // but it is stored as a surrogate pair and stays as it is.
    EXPECT_EQ(CharLowerW(text.data()), text.data());
    EXPECT_EQ(text, u"abc xyz \u00E9\u03B1\u0436 1! \U00010400"); // the units of a pair stay

    std::u16string partly = u"ABCD";
    // This form takes a count instead of relying on a terminator and returns how many units it
    // handled; those past the count stay in upper case.
    EXPECT_EQ(CharLowerBuffW(partly.data(), 2), 2u);
    EXPECT_EQ(partly, u"abCD");

    // An argument whose value is only a character code is taken as that character, not as a
    // pointer, and the lower-case code comes back in the pointer's place.
    const auto single = reinterpret_cast<std::uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(std::uintptr_t{u'\u00C9'})));
    EXPECT_EQ(single, std::uintptr_t{u'\u00E9'});
}

TEST_F(ConfiguredCodePages, CharLowerOfAnsiText)
{
    // Lower-casing in place cannot change a character's length. U+023A, for instance, takes two
    // bytes (C8 BA) but its lower-case form takes three, so it is left alone. The same letter is
    // C3 89 in UTF-8 and C9 in page 1252, so the configured page decides how bytes are grouped.
    struct Case {
        const char* codePage;
        std::string text;
        std::string lower;
    } cases[] = {
        {"65001", "\xC3\x89Z", "\xC3\xA9z"},
        {"65001", "\xC4\xB0\xC8\xBA", "\xC4\xB0\xC8\xBA"}, // lower-case forms of another length are not written
        {"65001", "A\xC3", "a\xC3"},                       // an incomplete character stays
        {"1252", "\xC9Z", "\xE9z"},
    };
    for (const auto& c : cases) {
        Set("SUITE_ANSI_CODEPAGE", c.codePage);
        // Works on a copy, because the call writes into the text and the case table is only read.
        std::string text = c.text;
        EXPECT_EQ(CharLowerA(text.data()), text.data());
        EXPECT_EQ(text, c.lower) << c.codePage;
    }
    std::string partly = "ABCD";
    EXPECT_EQ(CharLowerBuffA(partly.data(), 2), 2u);
    EXPECT_EQ(partly, "abCD");
    // The character-in-a-pointer form works for the byte version as well: the code of "Q" returns
    // the code of "q".
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(std::uintptr_t{'Q'}))), std::uintptr_t{'q'});
}

} // namespace
