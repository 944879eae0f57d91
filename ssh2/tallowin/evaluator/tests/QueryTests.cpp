// Queries of the test tree: the exact "?", "*" and "%" answers, member paths, and the property
// that every "*" and "%" answer typed back gives an equal tree.
#include "TestTree.h"

using namespace testtree;

namespace {

// Pins the answers that a record gives to "?", "*" and "%" and to member paths, most of them
// character by character. The later tests use those answers as input: an answer typed into a fresh
// Settings tree must lead to the same "*" and "%" answers again. Any change to the output format
// therefore has to be matched by what the evaluator accepts. MM opens the error texts of the
// member map and is joined to the literal behind it.
#define MM u"MemberMapEvaluator: Input '"

// A record small enough to compare its whole help text. It has a separator, a member in the sort
// order and a string whose default needs escaping, but no unique constraint.
class HelpRecord : public MemberMapEvaluator {
public:
    // Takes the values from DescribeMembers, so flag becomes true although its initialiser says
    // false. The virtual call reaches this class's DescribeMembers because the constructor body
    // already runs as HelpRecord.
    HelpRecord() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override
    {
        map.InsertSeparator();
        MemberInfo flagInfo(u"flag", &flag, true);
        // A sort order other than the initial one gives the member its ">" mark and brings the
        // explanation of that mark into the help. It is set before the description goes into the
        // map.
        flagInfo.m_sortOrder = 1;
        map.Insert(flagInfo);
        map.Insert(MemberInfo(u"text", &text, u"a\tb"));
    }
    bool flag = false;
    std::u16string text;
};

TEST(MemberQueries, HelpListsSeparatorFlagsAndTypes)
{
    HelpRecord record;
    RootEvaluator root(record);
    ExpressionResult result;
    root.EvaluateExpression(u"?", result, RootEvaluator::QueryContext);
    // The legend explains just the marks in use, so the line about "!" is absent here. The boolean
    // values are listed because flag has that type.
    EXPECT_EQ(ToUtf8(result.text), ToUtf8(u"Supports *, %, ? queries and SetDefaults.\r\nMembers:\r\n"
                                  u"    ----------\r\n"
                                  u" >  flag, boolean, default=true\r\n"
                                  u"    text, string (Unicode), default=\"a\\tb\"\r\n"
                                  u"Flags:\r\n"
                                  u"  Members flagged '>' are part of sort order.\r\n"
                                  u"Boolean enumeration type:\r\n"
                                  u"  false (0), true (1)\r\n"));
}

TEST_F(TreeFixture, HelpOfTheWholeTreeNamesEveryKind)
{
    const std::u16string help = Query(u"?");
    // Most fragments are single lines and may stand anywhere in the help. The last one spans
    // several lines and so also fixes their order: flags, boolean values, Colour values and then
    // its alternate names.
    for (const char16_t* part : {
             u" >  verbose, boolean, default=false\r\n",
             u"    limit, word32, default=8\r\n",
             u"    colour, word32 enum, type=Colour, default=green\r\n",
             u"    address, IP address, default=192.168.0.1\r\n",
             u"    ----------\r\n",
             u"    level, byte, default=3\r\n",
             u"    shade, byte enum, type=Colour, default=blue\r\n",
             u"  ! name, string (Unicode), default=\"main\\tx\"\r\n",
             u"    narrow, string (UTF-8), default=\"n\\x00e9\"\r\n",
             u"    buffer, string (UTF-8, nc), default=\"buf\"\r\n",
             u"    secret, encrypted string (UTF-8), default=(empty)\r\n",
             u"    blob, binary string, default=\"01AB\"\r\n",
             u"    endpoint, nested type (query with .? for more info)\r\n",
             u"    password, password (reversible) (query with .? for more info)\r\n",
             u"    account, password (irreversible) (query with .? for more info)\r\n",
             u"Flags:\r\n  Members flagged '>' are part of sort order.\r\n"
             u"  Members flagged '!' are part of unique constraint.\r\n"
             u"Boolean enumeration type:\r\n  false (0), true (1)\r\n"
             u"Colour enumeration type:\r\n  red (0), green (1), blue (2)\r\n"
             u"  Alternate names: crimson (0), grey (7)\r\n",
         })
        EXPECT_NE(help.find(part), std::u16string::npos) << ToUtf8(part);
}

TEST_F(TreeFixture, RestrictedValuesAndHelpTextsFollowTheirMember)
{
    // The indentation takes 6 columns and the label with its blank 19, so 53 characters end at
    // column 78 and stay on the line. With 54 the line would reach 79, and the values move to a
    // line of their own without indentation.
    m_tree.AccessMemberInfo(u"limit").m_restrictedValues = std::u16string(53, u'x');
    m_tree.AccessMemberInfo(u"level").m_restrictedValues = std::u16string(54, u'y');
    m_tree.AccessMemberInfo(u"name").SetHelp(u"The name.");
    const std::u16string help = Query(u"?");
    EXPECT_NE(help.find(u"limit, word32, default=8\r\n      Restricted values: " + std::u16string(53, u'x') + u"\r\n"),
              std::u16string::npos);
    EXPECT_NE(help.find(u"level, byte, default=3\r\n      Restricted values: \r\n" + std::u16string(54, u'y') + u"\r\n"),
              std::u16string::npos);
    EXPECT_NE(help.find(u"default=\"main\\tx\"\r\n      The name.\r\n"), std::u16string::npos);
}

TEST_F(TreeFixture, PercentOfADefaultTreeIsOnlySetDefaults)
{
    EXPECT_EQ(ToUtf8(Query(u"%")), "SetDefaults\r\n");
    EXPECT_EQ(ToUtf8(Query(u"endpoint.%")), "SetDefaults\r\n");
}

TEST_F(TreeFixture, StarOfADefaultTreeIsExact)
{
    // Members appear in the order of the map. The endpoint has three lines and gets a With block,
    // while tag and the two passwords have one line each and are written as a dotted path. An
    // empty secret is written as "Crypt:", and separators leave no trace, since the answer must be
    // valid input.
    EXPECT_EQ(ToUtf8(Query(u"*")), ToUtf8(u"verbose false\r\n"
                                  u"limit 8\r\n"
                                  u"colour green\r\n"
                                  u"address 192.168.0.1\r\n"
                                  u"level 3\r\n"
                                  u"shade blue\r\n"
                                  u"name \"main\\tx\"\r\n"
                                  u"narrow \"n\\x00e9\"\r\n"
                                  u"buffer \"buf\"\r\n"
                                  u"secret \"Crypt:\"\r\n"
                                  u"blob \"01AB\"\r\n"
                                  u"With endpoint {\r\n"
                                  u"  port 22\r\n"
                                  u"  address 10.0.0.1\r\n"
                                  u"  enabled true\r\n"
                                  u"}\r\n"
                                  u"tag.label \"none\"\r\n"
                                  u"password.Crypt \"\"\r\n"
                                  u"account.Crypt \"\"\r\n"));
}

TEST_F(TreeFixture, PercentListsOnlyChangedMembers)
{
    ASSERT_EQ(Run(u"limit 4"), u"");
    ASSERT_EQ(Run(u"endpoint.port 80"), u"");
    ASSERT_EQ(Run(u"tag.label \"t\""), u"");
    // One changed member of endpoint makes one line, so the dotted path replaces the With block.
    // The leading SetDefaults accounts for the members that are not listed.
    EXPECT_EQ(ToUtf8(Query(u"%")), "SetDefaults\r\nlimit 4\r\nendpoint.port 80\r\ntag.label \"t\"\r\n");
}

struct PathCase {
    const char16_t* query;
    // For a refused query this is the error text, which Query returns in place of an answer.
    const char16_t* answer;
};

// Errors quote what the record at that level was given: "endpoint.nothing" is refused by the
// nested record, which sees just "nothing". The last rows are no member paths but go through the
// same evaluator: a number, a string whose escape is resolved, and $limit, which gives the
// member's value.
const PathCase PathCases[] = {
    {u"endpoint", u"endpoint"},
    {u"endpoint.port", u"22"},
    {u"endpoint port", MM u"endpoint port': Unrecognized trailing characters after member name"},
    {u"endpoint.", MM u"endpoint.': Unrecognized trailing characters after member name"},
    {u"limit.x", MM u"limit.x': Invalid characters following primitive member 'limit'"},
    {u"limit x", MM u"limit x': Invalid characters following primitive member 'limit'"},
    {u"nothing", MM u"nothing': No member named 'nothing' was found"},
    {u"endpoint.nothing", MM u"nothing': No member named 'nothing' was found"},
    {u"password.Crypt", u""},
    {u"password.?", u"Instructions:\r\n  Set <plaintext>, plaintext = the password to set\r\n"
                    u"  Crypt <ciphertext>, ciphertext = the ciphertext to set\r\nQueries:\r\n"
                    u"  Crypt - retrieves the password in ciphertext\r\n"},
    {u"password.x", u"PasswordEvaluator: Input 'x': Could not be interpreted"},
    {u"WithClauses", u"No With clauses are currently active."},
    {u"42", u"42"},
    {u"\"a\\tb\"", u"a\tb"},
    {u"$limit", u"8"},
};

class PathTable : public TreeFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTable, AnswersExactly)
{
    // Both sides are converted to UTF-8 so that a failure prints readable text.
    EXPECT_EQ(ToUtf8(Query(GetParam().query)), ToUtf8(GetParam().answer));
}

INSTANTIATE_TEST_SUITE_P(Paths, PathTable, ::testing::ValuesIn(PathCases));

// The answer for a nested record is its name as a String, which looks like an ordinary string
// value. The namesRecord field is what tells the two apart.
TEST_F(TreeFixture, NestedNameAloneNamesTheRecord)
{
    ExpressionResult result;
    m_root.EvaluateExpression(u"endpoint", result, RootEvaluator::QueryContext);
    EXPECT_EQ(result.type, ExpressionResult::String);
    EXPECT_EQ(result.namesRecord, 1);
    ExpressionResult value;
    m_root.EvaluateExpression(u"endpoint.port", value, RootEvaluator::QueryContext);
    EXPECT_EQ(value.namesRecord, 0);
}

TEST_F(TreeFixture, EmptyQueryGivesTheHelpText)
{
    const std::u16string help = Query(u"");
    // Searching backwards from position 0 can match nowhere else, so this checks the beginning of
    // the help.
    EXPECT_EQ(help.rfind(u"- The ", 0), 0u);
    EXPECT_NE(help.find(u"  Example test expression:\r\n"), std::u16string::npos);
    // The help itself shows two backslashes, the escaped spelling that a user has to type for one.
    EXPECT_NE(help.find(u"      fileNameSetting \"c:\\\\SomeFile\"\r\n"), std::u16string::npos);
    const std::u16string last = u"- The \"WithClauses\" query shows the currently active With clauses.\r\n";
    EXPECT_EQ(help.substr(help.size() - last.size()), last);
}

// One change per member kind, each away from the member's default.
const char16_t* const Changes[] = {
    u"verbose true", u"limit 31", u"colour grey", u"address 10.1.2.3", u"level 255", u"shade red",
    u"name \"q\\\"\\\\\\t\\r\\n\\x00e9\\x20ac end\"", u"narrow \"\\x00fcber\"", u"buffer \"\"",
    u"secret \"Plain:s3cret\"", u"blob \"\"", u"endpoint.port 65535", u"endpoint.address 0.0.0.0",
    u"endpoint.enabled false", u"tag.label \"\\x0001\"", u"password.Set \"pw\"", u"account.Set \"\"",
};

// ASSERT_EQ returns from this function alone, so after a refused line the calling test still goes
// on. The function returns void because the macro demands it.
void ChangeEverything(RootEvaluator& root)
{
    for (const char16_t* line : Changes)
        ASSERT_EQ(ToUtf8(TreeFixture::Run(root, line)), "") << ToUtf8(line);
}

// The "*" and "%" answers of root typed into a fresh tree give the same answers.
void ExpectAnswersTypeBack(RootEvaluator& root)
{
    const std::u16string star = TreeFixture::Query(root, u"*");
    const std::u16string percent = TreeFixture::Query(root, u"%");
    // Each script gets a tree of its own, so the second cannot profit from what the first has set.
    // Both answers are compared each time: "*" shows equal values, and "%" shows that the same
    // members count as changed.
    for (const std::u16string& script : {star, percent}) {
        Settings fresh;
        RootEvaluator freshRoot(fresh);
        ASSERT_EQ(ToUtf8(TreeFixture::TypeBack(freshRoot, script)), "");
        // Passwords are set as plaintext but answered as Crypt, so equal text here means that the
        // stored bytes came across unchanged.
        EXPECT_EQ(ToUtf8(TreeFixture::Query(freshRoot, u"*")), ToUtf8(star));
        EXPECT_EQ(ToUtf8(TreeFixture::Query(freshRoot, u"%")), ToUtf8(percent));
    }
}

class SingleChange : public TreeFixture, public ::testing::WithParamInterface<const char16_t*> {};

// Makes a single change per run, so a failure points at one kind of member; the test of the whole
// tree below covers the changes together.
TEST_P(SingleChange, AnswersTypeBackToAnEqualTree)
{
    ASSERT_EQ(ToUtf8(Run(GetParam())), "");
    ExpectAnswersTypeBack(m_root);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SingleChange, ::testing::ValuesIn(Changes));

TEST_F(TreeFixture, EveryAnswerTypedBackGivesAnEqualTree)
{
    ChangeEverything(m_root);
    ExpectAnswersTypeBack(m_root);

    // "%" starts with SetDefaults, so it also restores a tree changed in other ways
    Settings changed;
    RootEvaluator changedRoot(changed);
    ASSERT_EQ(Run(changedRoot, u"limit 1"), u"");
    ASSERT_EQ(Run(changedRoot, u"endpoint.port 7"), u"");
    ASSERT_EQ(ToUtf8(TypeBack(changedRoot, Query(u"%"))), "");
    EXPECT_EQ(ToUtf8(Query(changedRoot, u"*")), ToUtf8(Query(u"*")));
}

// "*" assigns every member explicitly, yet the tree must still count as default. IsDefault thus
// has to go by the values and not by whether something was assigned, and Crypt with an empty
// string has to leave a password unset.
TEST_F(TreeFixture, DefaultTreeAnswersTypedBackKeepItDefault)
{
    Settings fresh;
    RootEvaluator freshRoot(fresh);
    ASSERT_EQ(ToUtf8(TypeBack(freshRoot, Query(u"*"))), "");
    EXPECT_TRUE(fresh.IsDefault());
    ASSERT_EQ(ToUtf8(TypeBack(freshRoot, Query(u"%"))), "");
    EXPECT_TRUE(fresh.IsDefault());
}

} // namespace
