/*
 * Exercises a sorted list that owns its records, looking at its fields as well as its results. The
 * record type counts comparisons and destructions in two globals, so a test can tell how much work
 * an insertion cost and whether the list or the caller still owns a record. Keys are read in
 * stored order, and ids are checked apart from positions.
 */
#include "DuDarLib/DuDarSortedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int g_comparisons = 0;
// Tests without the fixture must zero this themselves, as it keeps counting from one test to the
// next.
int g_deleted = 0;

struct Record {
    explicit Record(int k) : key(k) {}
    virtual ~Record() { ++g_deleted; }
    static int CompareSortOrder(const Record& a, const Record& b)
    {
        ++g_comparisons;
        return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
    }
    int key;
};

using List = DuDarSortedList<Record>;

class SortedList : public testing::Test {
protected:
    void SetUp() override { g_comparisons = g_deleted = 0; }

    // Nothing is sorted here, so comparing the result with a literal also checks the list's order.
    std::vector<int> Keys() const
    {
        std::vector<int> keys;
        for (DWORD i = 0; i < list.m_entries.size(); ++i)
            keys.push_back(list.m_entries[i]->record->key);
        return keys;
    }

    // Keys must be new to the list. A failed ASSERT_EQ leaves only this function, and the calling
    // test goes on.
    void Fill(std::initializer_list<int> keys)
    {
        for (int key : keys)
            ASSERT_EQ(list.AddEntry(new Record(key)), InsertDone);
    }

    List list;
};

TEST_F(SortedList, AscendingRecordsCostOneComparisonEach)
{
    EXPECT_EQ(list.AddEntry(new Record(1)), InsertDone);
    EXPECT_EQ(g_comparisons, 0);
    Fill({2, 3, 4});
    // 2, 3 and 4 cost one comparison each; a search from the front would need 1 + 2 + 3 = 6.
    EXPECT_EQ(g_comparisons, 3);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.m_entries[3]->id, 4u);
}

TEST_F(SortedList, InsertsBetweenNeighbours)
{
    Fill({10, 30, 20, 5});
    EXPECT_EQ(Keys(), (std::vector<int>{5, 10, 20, 30}));
}

TEST_F(SortedList, EqualKeyLeavesTheListButUsesTheId)
{
    Fill({1, 2});
    Record* duplicate = new Record(2);
    EXPECT_EQ(list.AddEntry(duplicate), InsertEqualKey);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2}));
    // Ids 1 and 2 were taken and the refused record used up 3, so m_nextId holds the last id given
    // out, not the next free one.
    EXPECT_EQ(list.m_nextId, 3u);
    EXPECT_EQ(g_deleted, 0);  // the record is still the caller's
    delete duplicate;
}

TEST_F(SortedList, InsertEntryRefusesAKnownIdAndRaisesNextId)
{
    Fill({1, 2, 3});
    // Key 99 is new to the list, so only the id 2 can cause the refusal.
    ListEntry<Record> sameId(2, new Record(99));
    EXPECT_EQ(list.InsertEntry(&sameId), InsertDuplicateId);
    EXPECT_EQ(Keys(), (std::vector<int>{1, 2, 3}));

    auto* entry = new ListEntry<Record>(7, new Record(0));
    EXPECT_EQ(list.InsertEntry(entry), InsertDone);
    EXPECT_EQ(list.m_nextId, 7u);
    // Key 0 sorts first, so id 7 is found at position 0.
    EXPECT_EQ(list.FindId(7), 0u);
    EXPECT_EQ(list.FindId(8), DuDarNotFound);
}

struct RepositionCase {
    const char* label;
    DWORD index;
    int newKey;
    LONG result;
    std::vector<int> keys;  // the list's keys afterwards
    bool handedOut;
};

// The list starts as 10, 20, 30.
const RepositionCase kRepositionCases[] = {
    {"stillBetweenNeighbours", 1, 25, RepositionInPlace, {10, 25, 30}, false},
    {"firstStillFirst", 0, 5, RepositionInPlace, {5, 20, 30}, false},
    {"lastStillLast", 2, 40, RepositionInPlace, {10, 20, 40}, false},
    {"nowSortsLast", 0, 35, RepositionMoved, {20, 30, 35}, false},
    {"nowSortsFirst", 2, 1, RepositionMoved, {1, 10, 20}, false},
    {"equalsNextNeighbour", 1, 30, RepositionEqualKey, {10, 30}, true},
    {"equalsPreviousNeighbour", 1, 10, RepositionEqualKey, {10, 30}, true},
    {"equalsAFarEntry", 0, 30, RepositionEqualKey, {20, 30}, true},
};

// WithParamInterface adds only the parameter, since SortedList already derives from testing::Test.
class Reposition : public SortedList, public testing::WithParamInterface<RepositionCase> {};

TEST_P(Reposition, RestoresTheOrder)
{
    const RepositionCase& c = GetParam();
    Fill({10, 20, 30});
    const DWORD id = list.m_entries[c.index]->id;
    // Changing the key directly breaks the order: with nowSortsLast the list reads 35, 20, 30
    // until RepositionEntry makes it 20, 30, 35.
    list.m_entries[c.index]->record->key = c.newKey;
    // A non-null marker, never dereferenced: finding null afterwards proves that the call cleared
    // it.
    ListEntry<Record>* removed = reinterpret_cast<ListEntry<Record>*>(1);
    EXPECT_EQ(list.RepositionEntry(c.index, removed), c.result);
    EXPECT_EQ(Keys(), c.keys);
    EXPECT_EQ(removed != nullptr, c.handedOut);
    if (removed != nullptr) {
        EXPECT_EQ(removed->id, id);
        EXPECT_EQ(list.FindId(id), DuDarNotFound);
        delete removed;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Reposition, testing::ValuesIn(kRepositionCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SortedList, DeleteAllDeletesRecordsAndResetsIds)
{
    // Deleting from an empty list is allowed and leaves the id counter at 0.
    list.DeleteAll();
    EXPECT_EQ(list.m_nextId, 0u);
    Fill({1, 2, 3});
    list.DeleteAll();
    EXPECT_EQ(g_deleted, 3);
    EXPECT_EQ(list.m_entries.size(), 0u);
    EXPECT_EQ(list.m_nextId, 0u);
    Fill({4});
    EXPECT_EQ(list.m_entries[0]->id, 1u);
}

TEST(SortedListLifetime, DestructionDeletesEveryRecord)
{
    g_deleted = 0;
    {
        // The inner block ends the list's life before the count is read.
        List list;
        for (int key : {3, 1, 2})
            list.AddEntry(new Record(key));
    }
    EXPECT_EQ(g_deleted, 3);
}

TEST(DeleteGuard, DeletesUnlessReleased)
{
    g_deleted = 0;
    Record* kept = new Record(1);
    {
        Record* dropped = new Record(2);
        // Each guard takes the address of the pointer; at the end of the block only record 2 is
        // deleted, as the other guard was released.
        DeleteGuard<Record> dropGuard(&dropped);
        DeleteGuard<Record> keepGuard(&kept);
        keepGuard.Release();
    }
    EXPECT_EQ(g_deleted, 1);
    delete kept;
}

} // namespace
