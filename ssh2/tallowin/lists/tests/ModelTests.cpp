/*
 * Calls the list's own methods instead of typing instructions, and checks their result codes, the
 * ids given out and who owns an entry. At the centre is the pending entry in m_newEntry: CreateNew
 * makes it or returns the one there, CommitNew moves it into the list, and a refused commit keeps
 * it. Further tests assign one list to another and make element factories or element copies fail,
 * to show what is copied and how the failure is reported through af_ or an exception.
 */
#include "testsupport/editor/TestElement.h"

#include <stdexcept>

using namespace liststest;

namespace {

TEST_F(ListFixture, SummaryCountsCommittedEntriesOnly)
{
    EXPECT_EQ(ToUtf8(m_list.Summary()), "0 entries");
    m_list.CreateNew();
    EXPECT_EQ(ToUtf8(m_list.Summary()), "0 entries");
    Add(1);
    EXPECT_EQ(ToUtf8(m_list.Summary()), "1 entry");
    Add(2);
    EXPECT_EQ(ToUtf8(m_list.Summary()), "2 entries");
    EXPECT_EQ(ToUtf8(m_list.TypeName()), "sorted list");
}

struct InsertCase {
    const char* label;
    DWORD id;
    DWORD key;
    const char16_t* name;
    DWORD result;
    // nextId_ holds the last id given out, not the next one. Clash and duplicate id are tested
    // first, then nextId_ is raised, then the sort order is tested: id 7 with the equal key 20 is
    // refused but leaves 7, while the clash with id 9 leaves 2.
    DWORD nextIdAfter;
};

// The list holds id 1 key 10 name "a" and id 2 key 20 name "b"; nextId_ is 2.
const InsertCase InsertCases[] = {
    {"inserted", 5, 15, u"c", InsertDone, 5},
    {"equalInSortOrderStillRaisesNextId", 7, 20, u"c", InsertEqualKey, 7},
    {"duplicateId", 2, 15, u"c", InsertDuplicateId, 2},
    {"clashBeforeDuplicateId", 2, 15, u"a", InsertClash, 2},
    {"clashBeforeEqualKey", 9, 10, u"b", InsertClash, 2},
};

class InsertResults : public ListFixture, public testing::WithParamInterface<InsertCase> {};

TEST_P(InsertResults, TestInTheirOrder)
{
    const InsertCase& c = GetParam();
    Add(10, u"a");
    Add(20, u"b");
    auto* entry = new ItemList::Entry(c.id, new Item(c.key, c.name));
    EXPECT_EQ(m_list.InsertEntry(entry), c.result);
    EXPECT_EQ(m_list.nextId_, c.nextIdAfter);
    EXPECT_EQ(m_list.EntryCount(), c.result == InsertDone ? 3u : 2u);
    // The list owns the entry from InsertDone on; after a refusal it still belongs to the caller.
    if (c.result != InsertDone)
        delete entry;
}

// The labels become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, InsertResults, testing::ValuesIn(InsertCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ListFixture, AFailedListTakesNoMoreEntries)
{
    Add(10);
    m_list.af_ = 12;
    Item* item = new Item(20, u"");
    EXPECT_EQ(m_list.AddEntry(item), InsertContainerError);
    delete item;
    EXPECT_EQ(m_list.CommitNew(), InsertContainerError);
    EXPECT_NE(m_list.m_newEntry, nullptr);  // kept pending
    m_list.af_ = 0;
}

TEST_F(ListFixture, AddEntryNumbersInReadingOrder)
{
    // Ids follow the order of adding and not the keys, so key 30 has id 1 but comes last in the
    // list.
    Add(30);
    Add(20);
    Add(10);
    EXPECT_EQ(Keys(m_list), (std::vector<DWORD>{10, 20, 30}));
    EXPECT_EQ(Ids(m_list), (std::vector<DWORD>{3, 2, 1}));
}

TEST_F(ListFixture, CreateNewTakesOneIdAndDefaultsStartAgainAtOne)
{
    Add(10);
    Item* pending = m_list.CreateNew();
    EXPECT_EQ(m_list.CreateNew(), pending);
    EXPECT_EQ(m_list.PendingId(), 2u);
    EXPECT_EQ(m_list.nextId_, 2u);
    // Drops the entries and the pending one and restarts the numbering, so the next id is 1 and
    // not 3.
    m_list.SetDefaults(true);
    EXPECT_EQ(m_list.EntryCount(), 0u);
    EXPECT_EQ(m_list.m_newEntry, nullptr);
    m_list.CreateNew();
    EXPECT_EQ(m_list.PendingId(), 1u);
}

TEST_F(ListFixture, DefaultEntryListStartsWithOneDefaultEntry)
{
    m_list.m_hasDefaultEntry = true;
    // With the flag set an empty list is not the default; one entry with default values is.
    EXPECT_FALSE(m_list.IsDefault());
    EXPECT_EQ(m_list.ResetToDefaults(), InsertDone);
    EXPECT_EQ(Ids(m_list), (std::vector<DWORD>{1}));
    EXPECT_TRUE(m_list.IsDefault());
    m_list.ElementAt(0)->port = 23;
    EXPECT_FALSE(m_list.IsDefault());
    m_list.DeleteAll();
    EXPECT_FALSE(m_list.IsDefault());
}

TEST_F(ListFixture, CommitRefusalsKeepThePendingEntry)
{
    Add(10);
    m_list.CreateNew()->key = 10;
    EXPECT_EQ(m_list.CommitNew(), InsertEqualKey);
    ASSERT_NE(m_list.m_newEntry, nullptr);
    m_list.m_newEntry->record->key = 11;
    EXPECT_EQ(m_list.CommitNew(), InsertDone);
    EXPECT_EQ(m_list.m_newEntry, nullptr);
    EXPECT_EQ(Ids(m_list), (std::vector<DWORD>{1, 2}));
}

// The decoders fill the pending element and insert the pending entry themselves.
TEST_F(ListFixture, InsertingThePendingEntryHandsItToTheList)
{
    m_list.CreateNew()->key = 5;
    // The list recognises its own pending entry and clears m_newEntry. Otherwise the entry would
    // have two holders, and the next CreateNew would return the inserted record, so that key 6
    // would overwrite key 5.
    EXPECT_EQ(m_list.InsertEntry(m_list.m_newEntry), InsertDone);
    EXPECT_EQ(m_list.m_newEntry, nullptr);
    m_list.CreateNew()->key = 6;
    EXPECT_EQ(Ids(m_list), (std::vector<DWORD>{1}));
    EXPECT_EQ(m_list.PendingId(), 2u);
}

TEST_F(ListFixture, CreateNewWithIdDiscardsThePendingEntryFirst)
{
    Add(10);
    m_list.CreateNew()->port = 99;
    EXPECT_EQ(m_list.CreateNewWithId(1), InsertDuplicateId);  // refused: the earlier entry is gone all the same
    EXPECT_EQ(m_list.m_newEntry, nullptr);
    EXPECT_EQ(m_list.CreateNewWithId(40), InsertDone);
    EXPECT_EQ(m_list.PendingId(), 40u);
    EXPECT_EQ(m_list.m_newEntry->record->port, 22u);
    // The 2 comes from the discarded entry. An id chosen by the caller does not raise nextId_
    // while its entry is only pending.
    EXPECT_EQ(m_list.nextId_, 2u);
}

TEST_F(ListFixture, WindowStateResetKeepsThePendingEntry)
{
    m_list.CreateNew()->port = 99;
    m_list.ResetWindowState();
    m_list.DestroyWindowState();
    ASSERT_NE(m_list.m_newEntry, nullptr);
    EXPECT_EQ(m_list.m_newEntry->record->port, 99u);
    EXPECT_EQ(m_list.m_editedRow, -1);
}

TEST_F(ListFixture, IdsAfterTheLastOneAreTheLowestFree)
{
    // The highest DWORD value leaves no id above it, so from here on free ids are looked for from
    // 1 upwards.
    ASSERT_EQ(m_list.CreateNewWithId(0xFFFFFFFF), InsertDone);
    ASSERT_EQ(m_list.CommitNew(), InsertDone);
    EXPECT_EQ(m_list.nextId_, 0xFFFFFFFFu);
    m_list.CreateNew()->key = 1;
    EXPECT_EQ(m_list.PendingId(), 1u);
    EXPECT_EQ(m_list.CommitNew(), InsertDone);
    Add(2);  // id 1 and the pending id are taken
    // Id 3 is pending and not in the list, yet it counts as taken, so the next Add gets 4.
    m_list.CreateNewWithId(3);
    Add(4);
    EXPECT_EQ(Ids(m_list), (std::vector<DWORD>{0xFFFFFFFF, 1, 2, 4}));  // keys 0, 1, 2, 4
    EXPECT_EQ(m_list.nextId_, 0xFFFFFFFFu);
}

TEST_F(ListFixture, RepositionTakesOutAClashBeforeLookingAtTheOrder)
{
    Add(10, u"a");
    Add(20, u"b");
    Add(30, u"c");
    // Entry 1 gets the name of entry 3 and the key of entry 2, so both tests would fail and the
    // result shows which runs first.
    m_list.ElementAt(0)->name = u"c";
    m_list.ElementAt(0)->key = 20;
    ItemList::Entry* removed = nullptr;
    EXPECT_EQ(m_list.RepositionEntry(0, removed), RepositionClash);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->id, 1u);
    EXPECT_EQ(Keys(m_list), (std::vector<DWORD>{20, 30}));
    // RepositionEntry hands the entry it took out to the caller, who has to delete it.
    delete removed;
}

// Entries 3 and 7, nextId_ 9, pending entry 9.
class ListCopy : public ListFixture {
protected:
    void SetUp() override
    {
        for (DWORD id : {3u, 7u}) {
            ASSERT_EQ(m_list.CreateNewWithId(id), InsertDone);
            m_list.m_newEntry->record->key = id * 10;
            ASSERT_EQ(m_list.CommitNew(), InsertDone);
        }
        // The commits leave nextId_ at 7. Setting 8 gives the pending entry id 9, so that a copy
        // of nextId_ itself, 9, can be told from the highest id among the copied entries, 7.
        m_list.nextId_ = 8;
        m_list.CreateNew()->port = 99;
        ASSERT_EQ(m_list.nextId_, 9u);
    }
    ItemList m_copy;
};

TEST_F(ListCopy, KeepsIdsAndThePendingEntry)
{
    m_copy.CreateNew();
    Item* ownPending = m_copy.m_newEntry->record;
    m_copy = m_list;
    EXPECT_EQ(m_copy.af_, 0u);
    EXPECT_EQ(Ids(m_copy), (std::vector<DWORD>{3, 7}));
    EXPECT_EQ(Keys(m_copy), (std::vector<DWORD>{30, 70}));
    EXPECT_EQ(m_copy.nextId_, 7u);
    ASSERT_NE(m_copy.m_newEntry, nullptr);
    EXPECT_NE(m_copy.m_newEntry->record, ownPending);
    EXPECT_NE(m_copy.m_newEntry->record, m_list.m_newEntry->record);
    EXPECT_EQ(m_copy.PendingId(), 9u);
    EXPECT_EQ(m_copy.m_newEntry->record->port, 99u);
    EXPECT_EQ(m_copy.CreateNew(), m_copy.m_newEntry->record);
}

// Works as an element factory: a null source asks for a new element, and a key above 30 gives
// null, as a failed allocation would.
Item* CopyUpToKey30(const Item* source)
{
    if (source != nullptr && source->key > 30)
        return nullptr;
    Item* item = new Item();
    if (source != nullptr)
        *item = *source;
    return item;
}

TEST_F(ListCopy, AFailedCloneIsReported)
{
    m_copy.m_entryFactory = CopyUpToKey30;
    // Entry 3 with key 30 is cloned, entry 7 with key 70 is not, and the pending entry with key 0
    // is cloned again.
    m_copy = m_list;
    EXPECT_EQ(m_copy.af_, sizeof(Item));
    EXPECT_EQ(Ids(m_copy), (std::vector<DWORD>{3}));
    EXPECT_EQ(m_copy.PendingId(), 9u);  // the pending entry is copied also after a failure
}

TEST_F(ListCopy, AFailedPendingCloneIsReported)
{
    m_list.m_newEntry->record->key = 40;
    m_copy.m_entryFactory = CopyUpToKey30;
    // Removes entry 7, whose key 70 would fail before the pending entry is reached; key 40 is then
    // the one failure.
    m_list.EraseEntry(1);
    m_copy = m_list;
    EXPECT_EQ(Ids(m_copy), (std::vector<DWORD>{3}));
    EXPECT_EQ(m_copy.m_newEntry, nullptr);
    EXPECT_EQ(m_copy.af_, sizeof(Item));
}

TEST_F(ListCopy, AFailedListCopiesNoEntries)
{
    // A value already in af_ stops the copying before the first entry and is not overwritten.
    m_copy.af_ = 8;
    m_copy = m_list;
    EXPECT_EQ(m_copy.af_, 8u);
    EXPECT_EQ(m_copy.EntryCount(), 0u);
    m_copy.af_ = 0;
}

// A record that keeps its copy failures, as the settings records with AllocFailure do.
class CountedItem : public Item, public virtual AllocFailure {
public:
    CountedItem& operator=(const CountedItem& other)
    {
        if (other.name == u"too long")
            RecordAllocation(64);
        else
            Item::operator=(other);
        return *this;
    }
};

TEST(ListCopyFailure, AnElementsOwnCopyFailureIsReported)
{
    SortedListEvaluator<CountedItem> source;
    SortedListEvaluator<CountedItem> copy;
    for (DWORD key : {1u, 2u}) {
        source.CreateNew()->key = key;
        // Set on the member and not through CountedItem::operator=, so the source can hold a name
        // that copying refuses.
        source.m_newEntry->record->name = key == 2 ? u"too long" : u"fine";
        ASSERT_EQ(source.CommitNew(), InsertDone);
    }
    copy = source;
    // The 64 recorded by the element's copy ends up in the list, and the element that failed is
    // not inserted.
    EXPECT_EQ(copy.af_, 64u);
    EXPECT_EQ(copy.EntryCount(), 1u);
}

// An element whose copy refuses some sources, as records with a virtual flag do.
class PickyItem : public Item {
public:
    PickyItem& operator=(const PickyItem& other)
    {
        if (other.port == 0)
            throw std::invalid_argument("unable to copy");
        Item::operator=(other);
        return *this;
    }
};

TEST(ListClone, ARefusedCopyPassesItsException)
{
    SortedListEvaluator<PickyItem> list;
    PickyItem source;
    source.port = 0;
    EXPECT_THROW(list.CloneEntry(&source), std::invalid_argument);
    source.port = 5;
    std::unique_ptr<PickyItem> clone(list.CloneEntry(&source));
    EXPECT_EQ(clone->port, 5u);
}

Item* NoItem(const Item*)
{
    return nullptr;
}

TEST_F(ListFixture, AnElementThatCannotBeMadeLeavesTheListAsItWas)
{
    Add(10);
    m_list.m_entryFactory = NoItem;
    EXPECT_EQ(m_list.CreateNew(), nullptr);
    EXPECT_EQ(m_list.m_newEntry, nullptr);
    // A failed CreateNew uses up no id.
    EXPECT_EQ(m_list.nextId_, 1u);
    EXPECT_EQ(m_list.CreateNewWithId(5), InsertContainerError);
    const std::u16string input = u"SortedListEvaluator: Input '";
    EXPECT_EQ(ToUtf8(Run(u"New.port 5")), ToUtf8(input + u"New.port 5': Allocation failed"));
    EXPECT_EQ(ToUtf8(Run(u"NewCommit")),
              ToUtf8(input + u"NewCommit': An unexpected error occured while inserting the new entry"));
    m_list.m_hasDefaultEntry = true;
    EXPECT_EQ(ToUtf8(Run(u"SetDefaults")),
              ToUtf8(input + u"SetDefaults': An unexpected error occured while inserting the new entry"));
    // SetDefaults removes the entry with key 10 before it fails to make the default entry, so the
    // list ends up empty.
    EXPECT_EQ(m_list.EntryCount(), 0u);
}

} // namespace
