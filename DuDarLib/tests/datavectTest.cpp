// datavect: growth, the free callback, allocation failure and misuse.
#include "DuDarLib/datavect.h"
#include "DuDarLib/tests/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ContainerTest;

namespace {

using Words = datavect<DWORD>;
using WordFields = Fields<Words>;

// Gives the elements 100, 101, 102 and so on, with a capacity of exactly count. Tests count on
// that: one more element than count must force a reallocation.
Words Filled(DWORD count, DuDarFreeCallback callback = nullptr)
{
    Words v;
    v.set_free_callback(callback);
    v.resize(count);
    for (DWORD i = 0; i < count; ++i)
        v[i] = 100 + i;
    return v;
}

std::vector<DWORD> Elements(const Words& v) { return std::vector<DWORD>(v.begin(), v.end()); }

using DatavectCallback = Recording;

} // namespace

TEST(Datavect, GrowthAllocatesAheadOnlyWhereSaid)
{
    Words pushed;
    std::vector<DWORD> capacities;
    for (DWORD i = 0; i < 7; ++i) {
        EXPECT_EQ(pushed.push_back(i), 0u);
        capacities.push_back(pushed.capacity());
    }
    // A push that does not fit asks for twice the sum of the old capacity and the new element: 2 *
    // (0 + 1) = 2, then 2 * (2 + 1) = 6, then 2 * (6 + 1) = 14.
    EXPECT_EQ(capacities, (std::vector<DWORD>{2, 2, 6, 6, 6, 6, 14}));

    const DWORD three[] = {1, 2, 3};
    Words appended;
    appended.append(three, 3);
    EXPECT_EQ(appended.capacity(), 6u);
    Words assigned;
    assigned.assign(three, 3);
    EXPECT_EQ(assigned.capacity(), 6u);
    Words reserved;
    reserved.reserve(5);
    reserved.resize(7, 9);
    // reserve and resize take just what is asked, so growing from 5 to 7 gives 7, where append and
    // assign above doubled 3 to 6.
    EXPECT_EQ(reserved.capacity(), 7u);
    EXPECT_EQ(Elements(reserved), std::vector<DWORD>(7, 9));
}

TEST_F(DatavectCallback, SeesEveryBlockBeforeItIsFreed)
{
    {
        // The inner scope ends the vector's life before the last checks, so that the block given
        // up by its destructor is recorded as well.
        Words v = Filled(2, RecordAndWipe);
        const void* first = WordFields::Block(v);
        v.push_back(7);  // reallocates to 6
        ASSERT_EQ(FreedBlocks().size(), 1u);
        EXPECT_EQ(FreedBlocks()[0].block, first);
        EXPECT_EQ(FreedBlocks()[0].bytes, 8u);
        // 0x64 and 0x65 are 100 and 101 as little-endian DWORDs. The length 8 is passed because
        // the text holds zero bytes and would otherwise end after the first character.
        EXPECT_EQ(FreedBlocks()[0].content, std::string("\x64\0\0\0\x65\0\0\0", 8));
        EXPECT_EQ(Elements(v), (std::vector<DWORD>{100, 101, 7}));
    }
    ASSERT_EQ(FreedBlocks().size(), 2u);
    // 24 bytes are the six DWORDs of capacity, not the three elements in use, which would be 12.
    EXPECT_EQ(FreedBlocks()[1].bytes, 24u);  // the whole block at destruction
}

TEST_F(DatavectCallback, ShrinkAndEraseGiveUpTheirTails)
{
    Words v = Filled(10, RecordAndWipe);
    ASSERT_EQ(v.capacity(), 10u);
    v.resize(4);
    ASSERT_EQ(FreedBlocks().size(), 1u);
    EXPECT_EQ(FreedBlocks()[0].block, v.begin() + 4);
    // The tail is elements 4 to 9, 6 * 4 = 24 bytes. The callback gets it although the block
    // itself stays allocated, as the unchanged capacity shows.
    EXPECT_EQ(FreedBlocks()[0].bytes, 24u);
    EXPECT_EQ(v.capacity(), 10u);

    DWORD* p = v.begin() + 1;
    // An empty range gives up nothing: the position comes back and the callback is not called.
    EXPECT_EQ(v.erase(p, p), p);
    EXPECT_EQ(FreedBlocks().size(), 1u);

    EXPECT_EQ(v.erase(v.begin() + 1, v.begin() + 3), v.begin() + 1);
    EXPECT_EQ(Elements(v), (std::vector<DWORD>{100, 103}));
    ASSERT_EQ(FreedBlocks().size(), 2u);
    EXPECT_EQ(FreedBlocks()[1].block, v.begin() + 2);
    // 103 moves from index 3 to index 1, which leaves the old slots 2 and 3 behind the new end, 2
    // * 4 = 8 bytes.
    EXPECT_EQ(FreedBlocks()[1].bytes, 8u);
}

TEST(Datavect, InsertReturnsTheFirstInsertedElement)
{
    Words v = Filled(3);
    DWORD* inserted = v.insert(v.begin() + 1, 2, 7);
    // Five elements do not fit the capacity of 3, so the block has moved. The result has to be
    // compared with a fresh begin(), as pointers taken before the insert are no longer valid.
    EXPECT_EQ(inserted, v.begin() + 1);
    EXPECT_EQ(Elements(v), (std::vector<DWORD>{100, 7, 7, 101, 102}));
    EXPECT_EQ(v.insert(v.end(), 0, 9), v.end());

    const DWORD value = 5;
    // The second member of a repeat_iterator is a position, and the distance between two of them
    // is the count: 5 - 2 = 3 copies of the value.
    v.insert(v.end(), Words::repeat_iterator{&value, 2}, Words::repeat_iterator{&value, 5});
    EXPECT_EQ(Elements(v), (std::vector<DWORD>{100, 7, 7, 101, 102, 5, 5, 5}));
    // Equal positions make an empty range, so the null value pointer is never read and the size
    // stays 8.
    v.insert(v.begin(), Words::repeat_iterator{nullptr, 4}, Words::repeat_iterator{nullptr, 4});
    EXPECT_EQ(v.size(), 8u);
}

TEST(Datavect, ElementsOfTheVectorItselfSurviveReallocation)
{
    Words v = Filled(3);
    ASSERT_EQ(v.capacity(), 3u);
    // Growing from 3 to 6 elements replaces the block that the source points into, so the elements
    // must be copied before the old block is freed.
    v.append(v.begin(), 3);
    EXPECT_EQ(Elements(v), (std::vector<DWORD>{100, 101, 102, 100, 101, 102}));
    v.push_back(v[0]);
    // The source now overlaps the target inside one block: elements 4 and 5, which are 101 and
    // 102, move to the front.
    v.assign(v.begin() + 4, 2);
    EXPECT_EQ(Elements(v), (std::vector<DWORD>{101, 102}));
}

// A source whose length the compiler does not see; the huge requests never read it.
const char* SomeBytes()
{
    static const std::string bytes(8, 'x');
    return bytes.data();
}

// One request too large to satisfy. It is made on one of the two vectors, and failedBytes is the
// size in bytes that the failed allocation reports through the return value and af_.
struct HugeCase {
    const char* name;
    DWORD (*request)(datavect<char>&, Words&);
    DWORD failedBytes;
};

// Sizes are in bytes: 0x20000000 DWORDs are 0x80000000, while 0x40000000 DWORDs need 2^32 and are
// reported as 0xFFFFFFFF. Append doubles the old capacity of 6 plus the new count; assign doubles
// the count alone. insert returns a pointer, null on failure, so its row fetches the code from
// af_.
const HugeCase HugeCases[] = {
    {"ReserveBeyondTheAddressSpace", [](datavect<char>& c, Words&) { return c.reserve(0x80000000); }, 0x80000000},
    {"ResizeWords", [](datavect<char>&, Words& w) { return w.resize(0x20000000); }, 0x80000000},
    {"ByteCountBeyond32Bits", [](datavect<char>&, Words& w) { return w.reserve(0x40000000); }, 0xFFFFFFFF},
    {"AppendAhead", [](datavect<char>& c, Words&) { return c.append(SomeBytes(), 0x40000000); }, 2 * (6 + 0x40000000u)},
    {"AssignAhead", [](datavect<char>& c, Words&) { return c.assign(SomeBytes(), 0x50000000); }, 0xA0000000},
    {"InsertWords", [](datavect<char>&, Words& w) { return w.insert(w.begin(), 0x7FFFFFFF, 0) ? 0u : w.af_; }, 0xFFFFFFFF},
};

class DatavectHugeAllocation : public testing::TestWithParam<HugeCase> {};

TEST_P(DatavectHugeAllocation, FailsIntoAfAndKeepsTheContents)
{
    datavect<char> bytes;
    bytes.assign("abc", 3);  // capacity 6
    Words words = Filled(3);
    // Fields gives access to the members themselves, which is needed after a failure because
    // begin() asserts that af_ is 0.
    const void* bytesBlock = Fields<datavect<char>>::Block(bytes);
    const void* wordsBlock = WordFields::Block(words);

    EXPECT_EQ(GetParam().request(bytes, words), GetParam().failedBytes);
    // A case touches just one vector, so whichever af_ is nonzero belongs to the failed request.
    EXPECT_EQ(bytes.af_ != 0 ? bytes.af_ : words.af_, GetParam().failedBytes);
    EXPECT_EQ(Fields<datavect<char>>::Block(bytes), bytesBlock);
    EXPECT_EQ(WordFields::Block(words), wordsBlock);
    EXPECT_EQ(Fields<datavect<char>>::Size(bytes), 3u);
    EXPECT_EQ(WordFields::Size(words), 3u);

    // resize(0) is the way back: af_ cleared, empty, block and capacity kept.
    bytes.resize(0);
    words.resize(0);
    EXPECT_EQ(bytes.af_ + words.af_, 0u);
    EXPECT_EQ(bytes.size() + words.size(), 0u);
    EXPECT_EQ(bytes.capacity(), 6u);
    EXPECT_EQ(words.capacity(), 3u);
    EXPECT_EQ(Fields<datavect<char>>::Block(bytes), bytesBlock);
}

INSTANTIATE_TEST_SUITE_P(Datavect, DatavectHugeAllocation, testing::ValuesIn(HugeCases),
                         [](const testing::TestParamInfo<HugeCase>& info) { return std::string(info.param.name); });

TEST_F(DatavectCallback, CopyTakesElementsAndCallbackButNotFromAnEmptyVector)
{
    Words empty;
    empty.set_free_callback(RecordAndWipe);
    const Words emptyCopy(empty);
    EXPECT_EQ(WordFields::Callback(emptyCopy), nullptr);

    Words source = Filled(2, RecordAndWipe);
    source.push_back(1);  // capacity 6
    const Words copy(source);
    EXPECT_EQ(Elements(copy), Elements(source));
    // The copy is sized by the three elements in use, not by the source's capacity of 6.
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(WordFields::Callback(copy), RecordAndWipe);

    Words failed;
    failed.reserve(0x40000000);
    // Copying a failed vector copies the failure: the new one has the same af_ and no block.
    const Words failedCopy(failed);
    EXPECT_EQ(failedCopy.af_, 0xFFFFFFFFu);
    EXPECT_EQ(WordFields::Block(failedCopy), nullptr);
}

TEST_F(DatavectCallback, AssignmentAndFailure)
{
    Words failed;
    failed.reserve(0x40000000);

    Words target = Filled(2, RecordAndWipe);
    const void* block = WordFields::Block(target);
    target = failed;  // takes the failure, keeps its contents
    EXPECT_EQ(target.af_, 0xFFFFFFFFu);
    EXPECT_EQ(WordFields::Block(target), block);
    // The target kept its block, so there was nothing to hand to its callback.
    EXPECT_TRUE(FreedBlocks().empty());

    failed = Filled(4);  // a failed vector takes nothing
    EXPECT_EQ(WordFields::Block(failed), nullptr);

    Words usable = Filled(2, RecordAndWipe);
    usable = Filled(3);
    EXPECT_EQ(Elements(usable), (std::vector<DWORD>{100, 101, 102}));
    ASSERT_EQ(FreedBlocks().size(), 1u);  // the old block, wiped
    EXPECT_EQ(FreedBlocks()[0].bytes, 8u);
    // The old block still went through the target's own callback; after that the target took over
    // the source's setting, here none.
    EXPECT_EQ(WordFields::Callback(usable), nullptr);

    Words keepsCallback = Filled(2, RecordAndWipe);
    // Assigning an empty vector differs from the case above: the block is given up, but the
    // callback stays.
    keepsCallback = Words();
    EXPECT_EQ(WordFields::Block(keepsCallback), nullptr);
    EXPECT_EQ(WordFields::Callback(keepsCallback), RecordAndWipe);
}

namespace {

// The misuse cases below rely on a size of 3: index 3 is the first one out of range, and begin() +
// 4 lies one past end().
Words& Three()
{
    static Words v = Filled(3);
    return v;
}

Words& Failed()
{
    static Words v;
    // The failing request is made only while af_ is 0, so later calls return the vector already in
    // its failed state.
    if (v.af_ == 0)
        v.reserve(0x40000000);
    return v;
}

// Each row pairs a misuse with the text of the assertion expected to stop it, so rewording an
// assertion in datavect means changing its rows here.
const Misuse DatavectMisuses[] = {
    {"IndexAtSize", [] { (void)Three()[3]; }, "!af_ && i<s_", "DuDarLib\\datavect"},
    {"BackOfEmpty", [] { static Words empty; (void)empty.back(); }, "!af_ && i<s_", "DuDarLib\\datavect"},
    {"UseAfterFailure", [] { (void)Failed().begin(); }, "!af_", "DuDarLib\\datavect"},
    {"PushAfterFailure", [] { Failed().push_back(1); }, "!af_", "DuDarLib\\datavect"},
    {"PopEmpty", [] { static Words empty; empty.pop_back(); }, "!af_ && s_", "DuDarLib\\datavect"},
    {"NegativeInsertCount", [] { Three().insert(Three().begin(), -1, 0); }, "count >= 0", "DuDarLib\\datavect"},
    {"InsertBehindEnd", [] { Three().insert(Three().begin() + 4, 1, 0); }, "(where >= p_) && (where <= p_ + s_)",
     "DuDarLib\\datavect"},
    {"EraseReversed", [] { Three().erase(Three().begin() + 2, Three().begin() + 1); },
     "(p2 >= p1) && (p2 <= p_ + s_)", "DuDarLib\\datavect"},
    {"ReversedRepeatRange", [] {
         const DWORD value = 1;
         // The count is the end position less the start, 1 - 3 = -2, which trips the same check as
         // a negative count.
         Three().insert(Three().begin(), Words::repeat_iterator{&value, 3}, Words::repeat_iterator{&value, 1});
     }, "count >= 0", "DuDarLib\\datavect"},
};

class DatavectMisuse : public testing::TestWithParam<Misuse> {};

TEST_P(DatavectMisuse, EndsTheThreadAtItsAssertion) { ExpectAssertion(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Datavect, DatavectMisuse, testing::ValuesIn(DatavectMisuses),
                         [](const testing::TestParamInfo<Misuse>& info) { return std::string(info.param.name); });

} // namespace
