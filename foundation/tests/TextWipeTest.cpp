// Wiping assignment, byte-order swapping and the wiping holders.
#include "foundation/SecureStringHolder.h"
#include "foundation/TextConversion.h"
#include "foundation/tests/TextTestUnits.h"

#include <gtest/gtest.h>

using TextTest::Units;

namespace {

// True when every unit from behind the terminator up to oldLength, still in the text's storage, is zero.
bool TailIsZero(const widestring& text, size_t oldLength)
{
    // Index size() holds the terminator, so the scan starts one further: for "short" in place of
    // 40 units it reads 6 to 39. The storage must still hold oldLength units.
    for (size_t i = text.size() + 1; i < oldLength; ++i)
        if (text.data()[i] != 0)
            return false;
    return true;
}

// Longer than the short texts that replace it, so a tail remains to inspect.
const std::u16string Secret(40, u'S');

} // namespace

TEST(TextWipe, AssignCutsALongerDestinationAfterZeroingIt)
{
    widestring destination(Secret.c_str());
    WipeAndAssign(destination, u"short");
    EXPECT_EQ(destination, u"short");
    EXPECT_TRUE(TailIsZero(destination, Secret.size()));

    WipeAndAssign(destination, Secret);  // grows
    EXPECT_EQ(destination, Secret);
    // Source and destination are one object here; zeroing before the copy would lose the text.
    WipeAndAssign(destination, destination);
    EXPECT_EQ(destination, Secret);
}

TEST(TextWipe, AppendLeavesNoCopyOfTheOldText)
{
    widestring destination(u"pass");
    WipeAndAppend(destination, u"word");
    EXPECT_EQ(destination, u"password");
    // The appended text is the destination's own, so it must be read before the old units are
    // wiped.
    WipeAndAppend(destination, destination);
    EXPECT_EQ(destination, u"passwordpassword");
    WipeAndAppend(destination, u"");
    EXPECT_EQ(destination, u"passwordpassword");
}

TEST(TextWipe, AssignRange)
{
    const std::u16string source = u"0123456789";
    widestring destination(Secret.c_str());
    // The end is exclusive: 2 to 5 takes units 2, 3 and 4.
    WipeAndAssignRange(destination, source, 2, 5);
    EXPECT_EQ(destination, u"234");
    EXPECT_TRUE(TailIsZero(destination, Secret.size()));

    WipeAndAssignRange(destination, source, 2, 2);
    EXPECT_TRUE(destination.empty());

    widestring same(u"0123456789");
    // The kept units 6 to 8 lie inside the text being wiped, so they must survive until they are
    // copied to the front.
    WipeAndAssignRange(same, same, 6, 9);
    EXPECT_EQ(same, u"678");
    EXPECT_TRUE(TailIsZero(same, 10));
}

TEST(TextWipe, SwapByteOrder)
{
    widestring text = Units<widestring>({0xFEFF, 0x4100});
    SwapByteOrder(text);
    EXPECT_EQ(text, Units<widestring>({0xFFFE, 0x0041}));
}

TEST(TextWipe, HoldersZeroTheirTextAndDeleteOnlyWhatTheyOwn)
{
    utf8string password;
    password = "hunter2";
    {
        // The second argument says whether the holder deletes the text, the third whether it
        // zeroes it.
        SecureStringHolder holder(password, false, true);
        EXPECT_EQ(&holder.Text(), &password);
    }
    // Wiping keeps the length: seven zero characters remain, not an empty string.
    EXPECT_EQ(password, std::string(7, '\0'));

    cpstring narrow("secret", cpstring::UpToZero, 1252);
    { SecureCpStringHolder holder(narrow, false, true); }
    EXPECT_EQ(narrow, std::string(6, '\0'));

    cpstring kept("kept", cpstring::UpToZero, 1252);
    { SecureCpStringHolder holder(kept, false, false); }
    EXPECT_EQ(kept, "kept");

    // An owned text is deleted (the leak checker would see it otherwise).
    SecureStringHolder owned(true);
    owned.Text() = "owned secret";
    // The holder takes ownership, so the test must not delete this text itself.
    auto* heapText = new cpstring("heap", cpstring::UpToZero, 1252);
    SecureCpStringHolder heapHolder(*heapText, true, true);
}
