/*
 * Checks the answers to queries, which read the list by id, by test expression, through 'All' or
 * through 'New'. It also checks the help text of '?' and the scripts that '*' and '%' give. For
 * the scripts, a filled list in one owner is written out as instructions, these are typed into the
 * empty list of a second owner, and the two lists are compared.
 */
#include "testsupport/editor/TestElement.h"

#include "ssh2/tallowin/evaluator/TestExpression.h"

#include <algorithm>
#include <tuple>

using namespace liststest;

namespace {

struct QueryCase {
    const char16_t* query;
    const char16_t* answer;
    bool refused;  // the answer is the reason of a refusal
};

// 4294967296 is 2^32 and would be 0 if cut to 32 bits. A bracketed test answers for the first
// match alone, so 'key >= 20' gives the name of entry 2 and not of entry 3. That single name comes
// without quotes, while 'All.name' quotes each one and ends it with a line break. Names are
// case-sensitive, so 'count' is unknown.
const QueryCase QueryCases[] = {
    {u"Count", u"3", false},
    {u"Count(key > 10)", u"2", false},
    {u"Count (key > 10)", u"2", false},
    {u"Count()", u"'Count' test expression is empty", true},
    {u"Count(key > 10) x", u"Invalid characters after 'Count'", true},
    {u"Count.x", u"Invalid separator character after 'Count'", true},
    {u"?.x", u"Invalid characters after '?'", true},
    {u"*.x", u"Invalid characters after '*'", true},
    {u"%(x)", u"Invalid characters after '%'", true},
    {u"New(x)", u"Invalid separator character after 'New'", true},
    {u"New", u"4", false},
    {u"New.port", u"22", false},
    {u"All", u"1\r\n2\r\n3\r\n", false},
    {u"All.key", u"10\r\n20\r\n30\r\n", false},
    {u"All.name", u"\"a\"\r\n\"b\"\r\n\"c\"\r\n", false},
    {u"All(x)", u"Invalid separator character after 'All'", true},
    {u"All. key", u"Characters following 'All.' do not resemble an expression", true},
    {u"2", u"2", false},
    {u"2.key", u"20", false},
    {u"2(x)", u"Invalid characters following entry id", true},
    {u"2.", u"Characters following '.' do not resemble an expression", true},
    {u"0", u"Invalid entry id, must be non-zero and numeric", true},
    {u"4294967296", u"Invalid entry id, must be non-zero and numeric", true},
    {u"9", u"This list does not contain an entry with the specified id", true},
    {u"(key == 20)", u"2", false},
    {u"(key >= 20).name", u"b", false},
    {u"(key == 20)x", u"Invalid characters following closing bracket", true},
    {u"(key == 20).", u"Characters following ').' do not resemble an expression", true},
    {u"(key == 99)", u"No match found for 'key == 99'", true},
    {u"()", u"Sequence '' could not be interpreted", true},
    {u"count", u"Sequence 'count' could not be interpreted", true},
};

class Queries : public ThreeEntries, public testing::WithParamInterface<QueryCase> {};

TEST_P(Queries, AnswerOrRefuseWithTheirText)
{
    const QueryCase& c = GetParam();
    const std::u16string query = c.query;
    const std::u16string expected =
        c.refused ? u"SortedListEvaluator: Input '" + query + u"': " + c.answer : std::u16string(c.answer);
    EXPECT_EQ(ToUtf8(Ask(query)), ToUtf8(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, Queries, testing::ValuesIn(QueryCases));

TEST_F(ThreeEntries, OnlyNewChangesTheList)
{
    for (const char16_t* query : {u"Count", u"All.key", u"2", u"(key == 20)", u"*", u"?"})
        Ask(query);
    EXPECT_EQ(m_list.m_newEntry, nullptr);
    EXPECT_EQ(ToUtf8(Ask(u"New(x)")), "SortedListEvaluator: Input 'New(x)': Invalid separator character after 'New'");
    EXPECT_EQ(m_list.PendingId(), 4u);  // made before the separator was refused
    EXPECT_EQ(ToUtf8(Ask(u"New")), "4");
}

TEST_F(ListFixture, HelpEndsWithTheTestExpressions)
{
    ExpressionResult result;
    m_list.ProcessQuery(u"?", m_root, u"", u"", result);
    const std::u16string& help = result.text;
    // With position 0, rfind can match at the very beginning alone, so this tests how the text
    // starts.
    EXPECT_EQ(help.rfind(u"Instructions:\r\n  Clear, removes all entries, implies NewClear\r\n", 0), 0u);
    const std::u16string tail = u"Test expressions:\r\n" + DescribeTestExpressions(u"  ");
    // Guards the subtraction below, which would wrap around if the help were shorter than the
    // tail.
    ASSERT_GT(help.size(), tail.size());
    EXPECT_EQ(ToUtf8(help.substr(help.size() - tail.size())), ToUtf8(tail));
    // Counts the line breaks of the whole help text, so a line added or removed there has to
    // change this sum.
    EXPECT_EQ(std::count(help.begin(), help.end(), u'\n'), 25 + 6);
}

// A record that owns a list, as the settings records do, so that paths and prefixes show.
class Owner : public MemberMapEvaluator {
public:
    // The body runs after limit and items are constructed, so a DescribeMembers reached from here
    // finds both members alive.
    Owner() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override
    {
        map.Insert(MemberInfo(u"limit", &limit, 8));
        map.Insert(MemberInfo(u"items", &items));
    }
    DWORD limit = 0;
    ItemList items;
};

// Ids are compared in list order, so a different order counts as a difference. The pending entry
// and nextId_ are left out and checked by the tests themselves.
bool SameLists(const ItemList& a, const ItemList& b)
{
    if (Ids(a) != Ids(b) || a.EntryCount() != b.EntryCount())
        return false;
    for (DWORD i = 0; i < a.EntryCount(); ++i) {
        const Item& x = *a.ElementAt(i);
        const Item& y = *b.ElementAt(i);
        if (x.key != y.key || x.name != y.name || x.port != y.port)
            return false;
    }
    return true;
}

class WriteBack : public testing::Test {
protected:
    void Fill(ItemList& list)
    {
        // The ids are out of step with the keys: sorted by the keys 0, 5, 40 the entries stand as
        // 4, 7, 2, so an order by id would show.
        for (const auto& [id, key, name, port] :
             {std::tuple{7u, 5u, u"seven", 22u}, std::tuple{2u, 40u, u"", 2222u}, std::tuple{4u, 0u, u"", 22u}}) {
            ASSERT_EQ(list.CreateNewWithId(id), InsertDone);
            *list.m_newEntry->record = Item(key, name, port);
            ASSERT_EQ(list.CommitNew(), InsertDone);
        }
        list.CreateNew();  // not written back
    }

    std::u16string Answer(RootEvaluator& root, const std::u16string& query)
    {
        ExpressionResult result;
        root.EvaluateExpression(query, result, RootEvaluator::QueryContext);
        return result.text;
    }

    Owner m_source;
    // Declared after the owner it is built on, so it is created later and destroyed earlier.
    RootEvaluator m_sourceRoot{m_source};
    Owner m_target;
    RootEvaluator m_targetRoot{m_target};
};

TEST_F(WriteBack, EmptyAndDefaultLists)
{
    // '*' writes out the full state, which for an empty list is 'Clear'; '%' writes the difference
    // from the defaults, and here there is none.
    EXPECT_EQ(ToUtf8(Answer(m_sourceRoot, u"items.*")), "Clear\r\n");
    EXPECT_EQ(ToUtf8(Answer(m_sourceRoot, u"items.%")), "SetDefaults\r\n");
    EXPECT_EQ(ToUtf8(Answer(m_sourceRoot, u"%")), "SetDefaults\r\n");
}

TEST_F(WriteBack, StarAnswerTypedIntoAnEmptyListGivesAnEqualList)
{
    Fill(m_source.items);
    const std::u16string script = Answer(m_sourceRoot, u"*");
    EXPECT_NE(script.find(u"  CreateNewWithId 7\r\n  With New {\r\n    key 5\r\n"), std::u16string::npos)
        << ToUtf8(script);
    EXPECT_EQ(ToUtf8(TypeBack(m_targetRoot, script)), "");
    EXPECT_TRUE(SameLists(m_source.items, m_target.items)) << ToUtf8(Answer(m_targetRoot, u"*"));
    // The highest id in the script. The source itself stands at 8, as its pending entry took one
    // more.
    EXPECT_EQ(m_target.items.nextId_, 7u);
    EXPECT_EQ(m_target.items.m_newEntry, nullptr);
}

TEST_F(WriteBack, PercentAnswerWritesOnlyWhatDiffersFromDefaults)
{
    Fill(m_source.items);
    const std::u16string script = Answer(m_sourceRoot, u"items.%");
    // Entry 4 has default values throughout, so it needs no 'New.' line between creation and
    // commit. Port 22 is left out for entry 7, while 2222 is written for entry 2.
    EXPECT_EQ(ToUtf8(script), "Clear\r\n"
                          "CreateNewWithId 4\r\n"
                          "NewCommit\r\n"
                          "CreateNewWithId 7\r\n"
                          "New.key 5\r\n"
                          "New.name \"seven\"\r\n"
                          "NewCommit\r\n"
                          "CreateNewWithId 2\r\n"
                          "New.key 40\r\n"
                          "New.port 2222\r\n"
                          "NewCommit\r\n");
    // Taken from the owner's root and not from 'items.%', since the lines are typed at the
    // target's root and need the way to the list in them.
    EXPECT_EQ(ToUtf8(TypeBack(m_targetRoot, Answer(m_sourceRoot, u"%"))), "");
    EXPECT_TRUE(SameLists(m_source.items, m_target.items));
}

} // namespace
