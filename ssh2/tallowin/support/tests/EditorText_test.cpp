// The settings editor's small text functions: DuDarStrLen, hex text, signed number texts and the
// scope guard.
#include "ssh2/tallowin/support/DuDarStringOps.h"
#include "ssh2/tallowin/support/HexText.h"
#include "ssh2/tallowin/support/ScopeGuard.h"
#include "ssh2/tallowin/support/SignedNumberText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DuDarStrLen, CountsToTheZero)
{
    // A null pointer counts as an empty text.
    EXPECT_EQ(DuDarStrLen(nullptr), 0u);
    EXPECT_EQ(DuDarStrLen(""), 0u);
    EXPECT_EQ(DuDarStrLen("abc"), 3u);
}

TEST(HexEncodeVector, UpperCaseWithoutSeparators)
{
    datavect<unsigned char> bytes;
    EXPECT_EQ(HexEncodeVector(bytes), "");
    // The zero byte must not end the output, and values below 0x10 keep their leading zero, so
    // each byte gives two digits.
    const unsigned char data[] = {0x00, 0x1f, 0xab, 0xff};
    bytes.assign(data, 4);
    EXPECT_EQ(HexEncodeVector(bytes), "001FABFF");
}

TEST(SignedNumberText, SignedAndEightBitValues)
{
    EXPECT_EQ(NumberToString(LONG(-42), 10, 0), "-42");
    // The last argument is the minimum width, filled with zeros: 42 at width 4 gives "0042", and 0
    // adds nothing.
    EXPECT_EQ(NumberToString(LONG(42), 10, 4), "0042");
    EXPECT_EQ(NumberToWideString(LONG(255), 16, 0), u"ff");
    // std::int8_t is a character type in practice, so this makes sure the value is written as a
    // number.
    EXPECT_EQ(NumberToWideString(std::int8_t(-5), 10, 0), u"-5");
    EXPECT_EQ(NumberToWideString(std::int8_t(127), 10, 0), u"127");
}

// Shared by the two callbacks below; the test resets it before counting.
int g_calls = 0;
int Count(int step)
{
    g_calls += step;
    return 0;
}
// Counts before throwing, so the test can tell that the call took place although its exception
// vanished.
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
    // The guard must swallow the exception: one leaving a destructor would end the program.
    EXPECT_NO_THROW({ ScopeGuard guard(Throw, 0); });
    EXPECT_EQ(g_calls, 12);
}

} // namespace
