// DuDarString: the counted terminator, appends, copies, assignment, comparison and allocation failure.
#include "DuDarLib/DuDarString.h"
#include "DuDarLib/tests/ContainerTestSupport.h"

#include <gtest/gtest.h>

using namespace ContainerTest;

namespace {

using StringFields = Fields<DuDarString>;

// Takes the length from size(), so zero bytes within the text survive; a plain C string would end
// at the first one.
std::string Text(const DuDarString& s) { return std::string(s.c_str(), s.size()); }

} // namespace

TEST(DuDarString, CountsItsTerminator)
{
    DuDarString empty;
    // Appending nothing to an empty string stores not even a terminator: the stored size stays 0,
    // yet c_str() still gives an empty text.
    EXPECT_EQ(empty.append(""), 0u);
    EXPECT_EQ(StringFields::Size(empty), 0u);
    EXPECT_STREQ(empty.c_str(), "");
    empty.append(nullptr);
    EXPECT_EQ(StringFields::Size(empty), 0u);

    DuDarString abc("abc");
    // The base class counts the terminator, 3 + 1 = 4, while size() and length() leave it out.
    EXPECT_EQ(StringFields::Size(abc), 4u);
    EXPECT_EQ(abc.size(), 3u);
    EXPECT_EQ(abc.length(), 3u);
    EXPECT_EQ(abc.c_str()[3], '\0');
    EXPECT_EQ(StringFields::Capacity(abc), 4u);  // exactly the text and terminator
    abc.append("", 0);
    EXPECT_EQ(StringFields::Size(abc), 4u);

    const DuDarString inner("a\0b", 3);
    EXPECT_EQ(Text(inner), std::string("a\0b", 3));
    EXPECT_EQ(inner[2], 'b');
}

TEST(DuDarString, AppendsPartsOfStrings)
{
    const DuDarString abc("abc");
    DuDarString s("x");
    s.append(abc, 1, DuDarString::npos);
    EXPECT_EQ(Text(s), "xbc");
    s.append(abc, 3, DuDarString::npos);  // nothing left
    EXPECT_EQ(Text(s), "xbc");
    // Four characters from offset 0 are "abc" and its terminator, which becomes part of the text:
    // 3 + 4 = 7.
    s.append(abc, 0, 4);  // the range may take in the terminator
    EXPECT_EQ(Text(s), std::string("xbcabc\0", 7));

    DuDarString fromEmpty("y");
    // An empty string stores no terminator, but a range may still ask for it and gets a zero byte.
    fromEmpty.append(DuDarString(), 0, 1);
    EXPECT_EQ(Text(fromEmpty), std::string("y\0", 2));
}

TEST(DuDarString, AppendsItselfAcrossReallocation)
{
    DuDarString s("abc");
    // The source lies in the block that append may replace as it grows, so the old characters must
    // stay readable until they are copied.
    s.append(s, 0, DuDarString::npos);
    EXPECT_EQ(Text(s), "abcabc");
    s.append(s.c_str() + 4, 2);
    EXPECT_EQ(Text(s), "abcabcbc");
}

TEST(DuDarString, CopyHasNoCallbackAndKeepsAFailure)
{
    DuDarString source("secret");
    source.set_free_callback(RecordAndWipe);
    const DuDarString copy(source);
    EXPECT_EQ(Text(copy), "secret");
    EXPECT_EQ(StringFields::Callback(copy), nullptr);

    DuDarString failed("abc");
    // The size needed is 3 + 0x7FFFFFFF + 1 = 0x80000003, which is both returned and kept in af_.
    // The literal holds a single character, so the append has to fail before it reads the source.
    EXPECT_EQ(failed.append("d", 0x7FFFFFFF), 3u + 0x7FFFFFFF + 1);
    EXPECT_EQ(failed.af_, 0x80000003u);
    EXPECT_EQ(StringFields::Size(failed), 4u);  // unchanged
    const DuDarString failedCopy(failed);
    EXPECT_EQ(failedCopy.af_, failed.af_);
    EXPECT_EQ(StringFields::Block(failedCopy), nullptr);
}

namespace {

struct DuDarCompareCase {
    const char* a;
    const char* b;
    // The exact result, not just its sign: a differing byte gives -1 or 1, however far apart the
    // bytes are, while a prefix gives the difference in length, as 0 - 3 = -3.
    LONG expected;
};

const DuDarCompareCase kDuDarCompareCases[] = {
    {"ab", "abc", -1},  // prefix: the length difference
    {"abc", "ab", 1},
    {"abc", "abd", -1},
    {"b", "abc", 1},
    {"ab", "ab", 0},
    {"", "", 0},
    {"", "xyz", -3},
    {"\x80", "a", 1},  // bytes compare unsigned
};

class DuDarStringCompare : public testing::TestWithParam<DuDarCompareCase> {};

TEST_P(DuDarStringCompare, OrdersAsUnsignedBytesThenLength)
{
    EXPECT_EQ(DuDarString(GetParam().a).Compare(DuDarString(GetParam().b)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DuDarStringCompare, testing::ValuesIn(kDuDarCompareCases));

TEST(DuDarString, AssignCopiesOrTakesOverTheFailure)
{
    DuDarString target("old"), source("new text");
    EXPECT_EQ(&target.Assign(source), &target);
    EXPECT_EQ(Text(target), "new text");
    // Eight characters and the terminator make 9.
    EXPECT_EQ(target.capacity(), 9u) << "exactly the room it needs";

    target.Assign(DuDarString());
    EXPECT_EQ(target.size(), 0u);

    DuDarString failed;
    // Setting af_ by hand stands for a failed allocation without needing one.
    failed.af_ = 40;
    DuDarString kept("kept");
    kept.Assign(failed);
    EXPECT_EQ(kept.af_, 40u);
    // Only the failure was taken over; clearing it shows that the old text is still there.
    kept.af_ = 0;
    EXPECT_EQ(Text(kept), "kept") << "the text stays as it was";
}

} // namespace

namespace {

// Static, so that it outlives a thread that ends in the middle of a misuse.
const DuDarString& Abc()
{
    static const DuDarString abc("abc");
    return abc;
}

// Conditions must match the assertion text to the character, spaces included, because
// ExpectAssertion searches the output for them. Abc() has size 3, so offset 4 is too far, and
// offset 1 with extent 4 reaches 5, past the limit of 4.
const Misuse StringMisuses[] = {
    {"OffsetBeyondSize", [] { static DuDarString s; s.append(Abc(), 4, 1); }, "off <= str.size()",
     "DuDarLib\\DuDarString"},
    {"RangeBeyondTerminator", [] { static DuDarString s; s.append(Abc(), 1, 4); },
     "off + extend <= str.size() + 1", "DuDarLib\\DuDarString"},
    {"IndexAtLength", [] { (void)Abc()[3]; }, "!af_ && i<length()", "DuDarLib\\DuDarString"},
    {"AppendAfterFailure", [] {
         static DuDarString s;
         // This append fails and leaves its size in af_; the next one is small enough to fit but
         // must stop at that earlier failure.
         s.append("d", 0x7FFFFFFF);
         s.append("e");
     }, "!af_", "DuDarLib\\DuDarString"},
};

class DuDarStringMisuse : public testing::TestWithParam<Misuse> {};

TEST_P(DuDarStringMisuse, EndsTheThreadAtItsAssertion) { ExpectAssertion(GetParam()); }

INSTANTIATE_TEST_SUITE_P(DuDarString, DuDarStringMisuse, testing::ValuesIn(StringMisuses),
                         [](const testing::TestParamInfo<Misuse>& info) { return std::string(info.param.name); });

} // namespace
