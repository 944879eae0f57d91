// DuDarVector: owned copies, range assignment and the order of destruction.
#include "DuDarLib/DuDarString.h"
#include "DuDarLib/DuDarVector.h"
#include "DuDarLib/tests/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ContainerTest;

namespace {

using Strings = DuDarVector<DuDarString>;

// Each text ends at its first zero byte, since c_str() is read as a plain C string.
std::vector<std::string> Texts(const Strings& v)
{
    std::vector<std::string> texts;
    for (Strings::iterator it = v.begin(); !(it == v.end()); ++it)
        texts.push_back(it->c_str());
    return texts;
}

// Each pushed string is a temporary that is gone after the call, so the vector has to hold its own
// copy. A result of 0 means success.
void Push(Strings& v, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        ASSERT_EQ(v.push_back(DuDarString(text)), 0u);
}

using DuDarVectorCallback = Recording;

} // namespace

TEST_F(DuDarVectorCallback, DestroysElementsInOrderThenThePointerBlock)
{
    {
        Strings v;
        Push(v, {"first", "second"});
        EXPECT_EQ(Texts(v), (std::vector<std::string>{"first", "second"}));
        // Callbacks go on the stored elements, because copying a string drops its callback; one
        // set on a pushed temporary would not arrive here.
        v[0].set_free_callback(RecordAndWipe);
        v[1].set_free_callback(RecordAndWipe);
        v.set_free_callback(RecordAndWipe);
    }
    // The vector is gone by now, leaving three records: two texts with their terminators, 5 + 1
    // and 6 + 1 bytes, and the block of pointers. The assertion guards the indexing below.
    ASSERT_EQ(FreedBlocks().size(), 3u);
    EXPECT_EQ(FreedBlocks()[0].content, std::string("first", 6));
    EXPECT_EQ(FreedBlocks()[1].content, std::string("second", 7));
    EXPECT_EQ(FreedBlocks()[2].bytes, 2 * sizeof(DuDarString*));  // exactly one slot per push
    EXPECT_EQ(FreedBlocks()[2].content, std::string(2 * sizeof(DuDarString*), '\0'));  // slots cleared
}

TEST(DuDarVector, PushBackStoresACopy)
{
    DuDarString text("abc");
    Strings v;
    v.push_back(text);
    text.append("d");
    EXPECT_EQ(Texts(v), std::vector<std::string>{"abc"});

    DuDarString failed;
    failed.append("x", 0x7FFFFFFF);
    // The vector's own allocation worked, so push_back returns 0 and the vector's af_ stays 0; the
    // failure belongs to the element alone.
    EXPECT_EQ(v.push_back(failed), 0u);  // stored with its failure
    EXPECT_EQ(v.af_, 0u);
    EXPECT_EQ(v[1].af_, failed.af_);
}

TEST(DuDarVector, AssignsARangeOfAnotherVectorOrOfItself)
{
    Strings source;
    Push(source, {"a", "b", "c", "d"});
    Strings target;
    Push(target, {"old"});
    Strings::iterator first = source.begin();
    ++first;
    EXPECT_EQ(target.assign(first, source.end()), 0u);
    EXPECT_EQ(Texts(target), (std::vector<std::string>{"b", "c", "d"}));

    Strings::iterator last = source.begin();
    ++last;
    ++last;
    // The range from 1 up to 2 lies in the vector being overwritten, so "b" must survive the
    // removal of the old elements.
    EXPECT_EQ(source.assign(first, last), 0u);
    EXPECT_EQ(Texts(source), std::vector<std::string>{"b"});

    // An empty range, even one from the target itself, empties the target.
    EXPECT_EQ(target.assign(target.end(), target.end()), 0u);
    EXPECT_EQ(target.size(), 0u);
}

namespace {

Strings& Two()
{
    static Strings v;
    // Filled on first use only, so the misuses that share it find exactly two elements and index 2
    // is the first one out of range.
    if (v.size() == 0)
        Push(v, {"x", "y"});
    return v;
}

// The index check names datavect as its source file because it sits in the base class, while the
// other conditions belong to DuDarVector itself.
const Misuse VectorMisuses[] = {
    {"RangeOfTwoVectors", [] {
         static Strings other;
         static Strings target;
         target.assign(Two().begin(), other.end());
     }, "ptrs_ == x.ptrs_", "DuDarLib\\DuDarVector"},
    {"IndexBeyondSize", [] { (void)Two()[2]; }, "!af_ && i<s_", "DuDarLib\\datavect"},
    {"PushAfterFailure", [] {
         static Strings failed;
         // Built before af_ is set, so that the assertion can come only from push_back.
         static const DuDarString z("z");
         failed.af_ = 4;
         failed.push_back(z);
     }, "!af_", "DuDarLib\\DuDarVector"},
    {"UnboundIterator", [] { (void)*Strings::iterator(nullptr, 0); }, "ptrs_", "DuDarLib\\DuDarVector"},
};

class DuDarVectorMisuse : public testing::TestWithParam<Misuse> {};

TEST_P(DuDarVectorMisuse, EndsTheThreadAtItsAssertion) { ExpectAssertion(GetParam()); }

INSTANTIATE_TEST_SUITE_P(DuDarVector, DuDarVectorMisuse, testing::ValuesIn(VectorMisuses),
                         [](const testing::TestParamInfo<Misuse>& info) { return std::string(info.param.name); });

} // namespace
