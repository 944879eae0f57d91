// The settings editor's small text functions: DuDarString helpers, hex text, signed number texts,
// the scope guard and the narrow command-line look-ups.
#include "ssh2/tallowin/support/CmdLineNarrow.h"
#include "ssh2/tallowin/support/DuDarStringOps.h"
#include "ssh2/tallowin/support/HexText.h"
#include "ssh2/tallowin/support/ScopeGuard.h"
#include "ssh2/tallowin/support/SignedNumberText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct CompareCase {
    const char* a;
    const char* b;
    LONG expected;
};

const CompareCase kCompareCases[] = {
    {"ab", "abc", -1},  // prefix: the length difference
    {"abc", "ab", 1},
    {"abc", "abd", -1},
    {"b", "abc", 1},
    {"ab", "ab", 0},
    {"", "", 0},
    {"", "xyz", -3},
    {"\x80", "a", 1},  // bytes compare unsigned
};

class CompareStrings : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareStrings, OrdersAsUnsignedBytesThenLength)
{
    EXPECT_EQ(CompareDuDarStrings(DuDarString(GetParam().a), DuDarString(GetParam().b)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CompareStrings, testing::ValuesIn(kCompareCases));

TEST(AssignDuDarString, CopiesOrReportsTheFailure)
{
    DuDarString target("old"), source("new text");
    EXPECT_EQ(AssignDuDarString(target, source), 0u);
    EXPECT_STREQ(target.c_str(), "new text");
    EXPECT_EQ(target.capacity(), 9u);

    EXPECT_EQ(AssignDuDarString(target, DuDarString()), 0u);
    EXPECT_EQ(target.size(), 0u);

    DuDarString failed;
    failed.af_ = 40;
    DuDarString kept("kept");
    EXPECT_EQ(AssignDuDarString(kept, failed), 40u);
    kept.af_ = 0;
    EXPECT_STREQ(kept.c_str(), "kept");
}

TEST(DuDarStrLen, CountsToTheZero)
{
    EXPECT_EQ(DuDarStrLen(nullptr), 0u);
    EXPECT_EQ(DuDarStrLen(""), 0u);
    EXPECT_EQ(DuDarStrLen("abc"), 3u);
}

TEST(HexEncodeVector, UpperCaseWithoutSeparators)
{
    datavect<unsigned char> bytes;
    EXPECT_EQ(HexEncodeVector(bytes), "");
    const unsigned char data[] = {0x00, 0x1f, 0xab, 0xff};
    bytes.assign(data, 4);
    EXPECT_EQ(HexEncodeVector(bytes), "001FABFF");
}

TEST(SignedNumberText, SignedAndEightBitValues)
{
    EXPECT_EQ(NumberToString(LONG(-42), 10, 0), "-42");
    EXPECT_EQ(NumberToString(LONG(42), 10, 4), "0042");
    EXPECT_EQ(NumberToWideString(LONG(255), 16, 0), u"ff");
    EXPECT_EQ(NumberToWideString(std::int8_t(-5), 10, 0), u"-5");
    EXPECT_EQ(NumberToWideString(std::int8_t(127), 10, 0), u"127");
}

int g_calls = 0;
int Count(int step)
{
    g_calls += step;
    return 0;
}
int Throw(int)
{
    ++g_calls;
    throw std::runtime_error("dropped");
}

TEST(ScopeGuard, CallsOnceUnlessDismissed)
{
    g_calls = 0;
    {
        ScopeGuard guard(Count, 1);
    }
    EXPECT_EQ(g_calls, 1);
    {
        ScopeGuard guard(Count, 1);
        guard.Dismiss();
    }
    EXPECT_EQ(g_calls, 1);
    {
        ScopeGuard guard(Count, 10);
        guard.Fire();
        EXPECT_EQ(g_calls, 11);
    }
    EXPECT_EQ(g_calls, 11);  // firing early is not repeated at the end
    EXPECT_NO_THROW({ ScopeGuard guard(Throw, 0); });
    EXPECT_EQ(g_calls, 12);
}

TEST(CmdLineNarrow, ParametersAndSwitchesInACodePage)
{
    widestring text(u"tallowin settings.zmk -noBrowse");
    CmdLine commandLine(text, false, false);
    cpstring out("unchanged", cpstring::UpToZero, 65001);
    EXPECT_TRUE(GetParam(commandLine, 1, out, true));
    EXPECT_EQ(std::string(out), "settings.zmk");
    out.assign("unchanged");
    EXPECT_FALSE(GetParam(commandLine, 2, out, true));
    EXPECT_EQ(std::string(out), "unchanged");
    EXPECT_TRUE(HasSwitch(commandLine, cpstring("noBrowse", cpstring::UpToZero, 65001), true));
    EXPECT_FALSE(HasSwitch(commandLine, cpstring("createNew", cpstring::UpToZero, 65001), true));
}

} // namespace
