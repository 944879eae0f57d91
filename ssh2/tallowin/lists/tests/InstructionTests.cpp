/*
 * Runs instruction lines such as 'Erase 2' or 'All.port 5' on a sorted list, then checks the
 * returned text and the state of the list. Run gives an empty string for a line that was carried
 * out and the refusal otherwise; Ask then queries the same list, so the order of the two calls
 * matters. The tables cover the wording of refusals, entries whose change breaks order or
 * uniqueness, and the walk of 'All' over entries that move.
 */
#include "testsupport/editor/TestElement.h"

using namespace liststest;

namespace {

// Each case starts from a fresh list with ids 1 to 3, keys 10, 20, 30 and names "a", "b", "c". For
// a refused line the query shows that the list was left alone.
struct InstructionCase {
    const char16_t* line;
    const char16_t* reason;  // null when the line runs
    const char16_t* check;   // a query of the list afterwards, and its answer
    const char16_t* answer;
};

// 4294967298 is 2^32 + 2, so an id cut to 32 bits would erase entry 2. 'NewCommit' with nothing
// pending inserts an entry with default values, whose key 0 sorts first. A test expression without
// a match is accepted after 'Erase' but refused in front of '.port'. The query 'New' makes an
// entry itself: it gets id 4 after the refused 'CreateNewWithId 2', but 1 after 'Clear', as the
// numbering starts again.
const InstructionCase InstructionCases[] = {
    {u"clear", u"Sequence 'clear' could not be interpreted", u"Count", u"3"},
    {u"Clear.x", u"'Clear' takes no parameters", u"Count", u"3"},
    {u"Clear", nullptr, u"New", u"1"},
    {u"SetDefaults now", nullptr, u"Count", u"0"},
    {u"Erase 0", u"Invalid entry id, must be non-zero and numeric", u"Count", u"3"},
    {u"Erase 2x", u"Invalid entry id, must be non-zero and numeric", u"Count", u"3"},
    {u"Erase 4294967298", u"Invalid entry id, must be non-zero and numeric", u"Count", u"3"},
    {u"Erase -1", u"Invalid entry id, must be non-zero and numeric", u"Count", u"3"},
    {u"Erase 9", u"This list does not contain an entry with the specified id", u"Count", u"3"},
    {u"Erase 2", nullptr, u"All", u"1\r\n3\r\n"},
    {u"Erase\t+2", nullptr, u"All", u"1\r\n3\r\n"},
    {u"Erase", u"'Erase' requires either an id or a test expression", u"Count", u"3"},
    {u"Erase()", u"'Erase' requires either an id or a test expression", u"Count", u"3"},
    {u"Erase(key > 10) x", u"Invalid characters following test expression", u"Count", u"3"},
    {u"Erase(key > 10)", nullptr, u"All", u"1\r\n"},
    {u"Erase(key > 99)", nullptr, u"Count", u"3"},
    {u"CreateNewWithId", u"CreateNewWithId requires an id to be specified", u"Count", u"3"},
    {u"CreateNewWithId.5", u"Invalid separator character after 'CreateNewWithId'", u"Count", u"3"},
    {u"CreateNewWithId 0", u"Invalid new entry id, must be non-zero and numeric", u"Count", u"3"},
    {u"CreateNewWithId 2", u"New entry creation failed - the specified id is not unique", u"New", u"4"},
    {u"CreateNewWithId \t8", nullptr, u"New", u"8"},
    {u"New", u"Invalid separator character after 'New'", u"Count", u"3"},
    {u"New port 5", u"Invalid separator character after 'New'", u"Count", u"3"},
    {u"New.port 5", nullptr, u"4.port", u"5"},
    {u"NewCommit x", u"'NewCommit' takes no parameters", u"Count", u"3"},
    {u"NewCommit", nullptr, u"All.key", u"0\r\n10\r\n20\r\n30\r\n"},
    {u"NewClear.", u"'NewClear' takes no parameters", u"Count", u"3"},
    {u"NewClear", nullptr, u"Count", u"3"},
    {u"All", u"Invalid separator character after 'All'", u"Count", u"3"},
    {u"All. port 5", u"Characters following 'All.' do not resemble an instruction", u"Count", u"3"},
    {u"All.port 5", nullptr, u"All.port", u"5\r\n5\r\n5\r\n"},
    {u"2 port 5", u"Invalid characters following entry id", u"2.port", u"22"},
    {u"2.", u"Characters following '.' do not resemble an instruction", u"2.port", u"22"},
    {u"2x.port 5", u"Invalid entry id, must be non-zero and numeric", u"2.port", u"22"},
    {u"9.port 5", u"This list does not contain an entry with the specified id", u"Count", u"3"},
    {u"2.port 5", nullptr, u"2.port", u"5"},
    {u"(key == 20)", u"Invalid characters following closing bracket", u"2.port", u"22"},
    {u"(key == 20).", u"Characters following ').' do not resemble an instruction", u"2.port", u"22"},
    {u"().port 5", u"Sequence '' could not be interpreted", u"Count", u"3"},
    {u"(key == 99).port 5", u"No match found for 'key == 99'", u"Count", u"3"},
    {u"(key == 20).port 5", nullptr, u"2.port", u"5"},
    {u".port 5", u"Missing verb", u"Count", u"3"},
    {u"Foo", u"Sequence 'Foo' could not be interpreted", u"Count", u"3"},
};

class Instructions : public ThreeEntries, public testing::WithParamInterface<InstructionCase> {};

TEST_P(Instructions, RunOrRefuseWithTheirText)
{
    const InstructionCase& c = GetParam();
    const std::u16string line = c.line;
    // The message quotes the whole line as typed; a null reason becomes the empty string that Run
    // gives on success.
    const std::u16string expected =
        c.reason ? u"SortedListEvaluator: Input '" + line + u"': " + c.reason : std::u16string();
    EXPECT_EQ(ToUtf8(Run(line)), ToUtf8(expected));
    EXPECT_EQ(ToUtf8(Ask(c.check)), ToUtf8(c.answer));
}

INSTANTIATE_TEST_SUITE_P(Table, Instructions, testing::ValuesIn(InstructionCases));

const std::u16string RemovedNotice =
    u"The entry was removed from the list and is now accessible through 'New'. The entry should be corrected and "
    u"re-added with 'NewCommit'. If the state is saved or exported at this point, this entry will not be included "
    u"in the saved or exported state.";

struct ReexaminationCase {
    const char16_t* line;
    const char16_t* quoted;  // the instruction the message quotes
    const char16_t* id;
    // Begins and ends with a space; its second character, 'c' or 'h', later selects the text
    // expected from 'NewCommit'.
    const char16_t* cause;
    const char16_t* keysAfter;  // All.key afterwards
};

// 'All.key 30' stops at the first entry that no longer fits: entry 1 gets the key of entry 3 and
// is taken out, while entry 2 keeps 20. An id or a bracketed test is cut from the quoted
// instruction, but 'All.' stays in it.
const ReexaminationCase ReexaminationCases[] = {
    {u"2.key 30", u"key 30", u"2",
     u" conflicts in sort order with another entry after processing this instruction. ", u"10\r\n30\r\n"},
    {u"All.key 30", u"All.key 30", u"1",
     u" conflicts in sort order with another entry after processing this instruction. ", u"20\r\n30\r\n"},
    {u"(key == 10).name \"b\"", u"name \"b\"", u"1", u" has non-unique content after processing this instruction. ",
     u"20\r\n30\r\n"},
};

class Reexamination : public ThreeEntries, public testing::WithParamInterface<ReexaminationCase> {};

TEST_P(Reexamination, KeepsTheEntryThatNoLongerFitsAsNew)
{
    const ReexaminationCase& c = GetParam();
    EXPECT_EQ(ToUtf8(Run(c.line)), ToUtf8(u"SortedListEvaluator: Instruction '" + std::u16string(c.quoted) +
                                  u"': The entry with ID " + c.id + c.cause + RemovedNotice));
    EXPECT_EQ(ToUtf8(Ask(u"All.key")), ToUtf8(c.keysAfter));
    EXPECT_EQ(ToUtf8(Ask(u"New")), ToUtf8(c.id));
    // The entry was not corrected, so the commit fails for the same cause. Equal sort order has
    // its own text, while a clash of names gets the general one.
    EXPECT_EQ(ToUtf8(Run(u"NewCommit")), ToUtf8(u"SortedListEvaluator: Input 'NewCommit': " +
                                        std::u16string(c.cause[1] == u'c' ? u"The new entry would be equal in sort "
                                                                            u"order to another already in the list"
                                                                          : u"An unexpected error occured while "
                                                                            u"inserting the new entry")));
}

INSTANTIATE_TEST_SUITE_P(Table, Reexamination, testing::ValuesIn(ReexaminationCases));

// The entry that no longer fits cannot become 'New' without destroying the entry there.
TEST_P(Reexamination, WhileNewIsHeldUndoesTheChange)
{
    const ReexaminationCase& c = GetParam();
    // Fills 'New' with id 4, the next after the three entries, so that an entry taken out would
    // have no place to go.
    EXPECT_EQ(ToUtf8(Run(u"New.port 7")), "");
    EXPECT_EQ(ToUtf8(Run(c.line)), ToUtf8(u"SortedListEvaluator: Instruction '" + std::u16string(c.quoted) +
                                  u"': The entry with ID " + c.id + c.cause +
                                  u"The change to the entry was undone, as 'New' holds the entry with ID 4. Commit "
                                  u"or clear 'New' before repeating the instruction."));
    EXPECT_EQ(ToUtf8(Ask(u"All.key")), "10\r\n20\r\n30\r\n");
    EXPECT_EQ(ToUtf8(Ask(u"All.name")), "\"a\"\r\n\"b\"\r\n\"c\"\r\n");
    EXPECT_EQ(ToUtf8(Ask(u"All")), "1\r\n2\r\n3\r\n");
    EXPECT_EQ(ToUtf8(Ask(u"New.port")), "7");
    EXPECT_EQ(ToUtf8(Ask(u"New")), "4");
}

// The All walk (Rotate adds 25 to a key, modulo 100): an entry that moved joins the processed set and
// the walk stays at its index, so that the entry now there is examined next; a processed entry met
// again is passed by, one pushed there by a move processes the instruction again.
struct AllWalkCase {
    std::vector<DWORD> keys;
    std::vector<DWORD> keysAfter;
    std::vector<DWORD> idsAfter;
    std::vector<int> processed;  // in list order afterwards
};

// First case: 10 becomes 35 and moves, then 20 becomes 45 and moves; both join the set, so 80,
// which goes to the front as 5, is the last one processed. Second case: 10 and 50 become 35 and 75
// in place and so stay out of the set. Once 80 has moved to the front as 5, index 2 holds 75,
// which turns into 0 and moves, and then 35, which turns into 60.
const AllWalkCase AllWalkCases[] = {
    {{10, 20, 80}, {5, 35, 45}, {3, 1, 2}, {1, 1, 1}},  // every entry moves once
    {{10, 50, 80}, {0, 5, 60}, {2, 3, 1}, {2, 1, 2}},   // the last moves to the front: 50, then 10, again
};

TEST_F(ListFixture, AllExaminesTheIndexOfAMovedEntryAgain)
{
    for (const AllWalkCase& c : AllWalkCases) {
        // The second case expects ids 1 to 3 again, so emptying the list has to restart the
        // numbering as well.
        m_list.DeleteAll();
        for (DWORD key : c.keys)
            Add(key);
        EXPECT_EQ(ToUtf8(Run(u"All.Rotate")), "");
        EXPECT_EQ(Keys(m_list), c.keysAfter);
        EXPECT_EQ(Ids(m_list), c.idsAfter);
        // The middle key, 20 or 50, is printed to tell which case failed.
        for (DWORD i = 0; i < m_list.EntryCount(); ++i)
            EXPECT_EQ(m_list.ElementAt(i)->processed, c.processed[i]) << c.keys[1] << " " << i;
    }
}

TEST_F(ListFixture, AllKeepsTheChangesBeforeARefusal)
{
    Add(1, u"", 100);
    Add(2, u"", 200);
    Add(3, u"", 40000);
    // 100 and 200 are doubled before 40000 would become 80000 and is refused. The walk ends there
    // and undoes nothing; the message comes from the element, without the list's prefix.
    EXPECT_EQ(ToUtf8(Run(u"All.Double")), "Item: port out of range");
    EXPECT_EQ(ToUtf8(Ask(u"All.port")), "200\r\n400\r\n40000\r\n");
}

TEST_F(ListFixture, AllOnAnEmptyListDoesNothing)
{
    EXPECT_EQ(ToUtf8(Run(u"All.port 5")), "");
    EXPECT_EQ(ToUtf8(Ask(u"All")), "");
}

TEST_F(ThreeEntries, TheEntryOnlyPendingIsReachedByItsIdAndErased)
{
    EXPECT_EQ(ToUtf8(Run(u"New.port 7")), "");
    EXPECT_EQ(ToUtf8(Run(u"4.key 20")), "");  // pending: not re-examined
    EXPECT_EQ(ToUtf8(Ask(u"4.key")), "20");
    // An id is compared with the pending entry too, so this discards 'New' and leaves the three
    // committed entries.
    EXPECT_EQ(ToUtf8(Run(u"Erase 4")), "");
    EXPECT_EQ(m_list.m_newEntry, nullptr);
    EXPECT_EQ(ToUtf8(Ask(u"Count")), "3");
}

TEST_F(ThreeEntries, NewCommitNamesEachRefusal)
{
    const std::u16string prefix = u"SortedListEvaluator: Input 'NewCommit': ";
    EXPECT_EQ(ToUtf8(Run(u"New.key 20")), "");
    EXPECT_EQ(ToUtf8(Run(u"NewCommit")), ToUtf8(prefix + u"The new entry would be equal in sort order to another already in "
                                                  u"the list"));
    // The key still equals that of entry 2, but the name clash with entry 3 is tested first and
    // decides the message.
    EXPECT_EQ(ToUtf8(Run(u"New.name \"c\"")), "");
    EXPECT_EQ(ToUtf8(Run(u"NewCommit")), ToUtf8(prefix + u"An unexpected error occured while inserting the new entry"));
    EXPECT_EQ(ToUtf8(Run(u"New.name \"d\"")), "");
    EXPECT_EQ(ToUtf8(Run(u"New.key 25")), "");
    // Puts an entry with the id of 'New', 4, directly into the list, so that the duplicate id is
    // the one thing left to refuse.
    ASSERT_EQ(m_list.InsertEntry(new ItemList::Entry(m_list.PendingId(), new Item(40, u"e"))), InsertDone);
    EXPECT_EQ(ToUtf8(Run(u"NewCommit")), ToUtf8(prefix + u"The new entry would have a non-unique id"));
    EXPECT_EQ(ToUtf8(Run(u"CreateNewWithId 5")), "");
    // Set again, because CreateNewWithId replaced the entry that had this key.
    EXPECT_EQ(ToUtf8(Run(u"New.key 25")), "");
    EXPECT_EQ(ToUtf8(Run(u"NewCommit")), "");
    EXPECT_EQ(ToUtf8(Ask(u"All.key")), "10\r\n20\r\n25\r\n30\r\n40\r\n");
}

TEST_F(ListFixture, SetDefaultsWithADefaultEntry)
{
    // The flag alone adds no entry. SetDefaults makes it, with id 1, and the list then equals its
    // defaults, so '%' answers with one line.
    m_list.m_hasDefaultEntry = true;
    EXPECT_EQ(ToUtf8(Run(u"SetDefaults")), "");
    EXPECT_EQ(ToUtf8(Ask(u"All")), "1\r\n");
    EXPECT_EQ(ToUtf8(Ask(u"%")), "SetDefaults\r\n");
}

} // namespace
