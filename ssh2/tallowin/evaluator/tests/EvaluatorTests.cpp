// The evaluator base: window state, assignment, record copies and the console echo.
#include "TestTree.h"

#include "ssh2/tallowin/evaluator/ConsoleEcho.h"

using namespace testtree;

namespace {

TEST_F(TreeFixture, FreshRecordHasEmptyTextsAndResetWindowState)
{
    EXPECT_TRUE(m_tree.m_headerText.empty());
    EXPECT_TRUE(m_tree.m_title.empty());
    EXPECT_TRUE(m_tree.m_visible);
    EXPECT_EQ(m_tree.m_parented, 0);
    // Even a null window sets m_parented to 1: the flag records that a parent was set, not which
    // one.
    m_tree.SetParentWindow(nullptr);
    EXPECT_EQ(m_tree.m_parented, 1);
    m_tree.ResetWindowState();
    EXPECT_EQ(m_tree.m_parented, 0);
    EXPECT_EQ(m_tree.TypeName(), u"nested type");
    EXPECT_EQ(m_tree.Summary(), u"");
    EXPECT_EQ(m_tree.password.TypeName(), u"password (reversible)");
    EXPECT_EQ(m_tree.account.TypeName(), u"password (irreversible)");
    EXPECT_TRUE(m_tree.password.HasOwnWindow());
    EXPECT_TRUE(m_tree.IsMemberMap());
}

TEST_F(TreeFixture, AssignmentCopiesTextsAndWindowState)
{
    m_tree.endpoint.m_headerText = u"header";
    m_tree.endpoint.m_title.assign("title");
    m_tree.endpoint.m_visible = false;
    m_tree.endpoint.m_parented = 1;
    // endpoint and tag are of different types, so the cast selects the assignment of the Evaluator
    // base and only the shared state is copied.
    static_cast<Evaluator&>(m_tree.tag) = m_tree.endpoint;
    EXPECT_EQ(m_tree.tag.m_headerText, u"header");
    EXPECT_EQ(std::string(m_tree.tag.m_title), "title");
    EXPECT_EQ(m_tree.tag.m_title.CodePage(), GetACP());
    EXPECT_FALSE(m_tree.tag.m_visible);
    EXPECT_EQ(m_tree.tag.m_parented, 1);
}

TEST_F(TreeFixture, RecordCopyCarriesDataButBuildsItsOwnMemberMap)
{
    ASSERT_EQ(Run(u"endpoint.port 443"), u"");
    m_tree.endpoint.m_headerText = u"header";
    // The copy takes the port but not the header text. Running an instruction through a root of
    // its own then shows where its member map points: had it been copied, "port 8" would have
    // changed the original, which must keep 443.
    Endpoint copy(m_tree.endpoint);
    EXPECT_TRUE(copy.m_headerText.empty());
    EXPECT_EQ(copy.port, 443u);
    RootEvaluator copyRoot(copy);
    ASSERT_EQ(Run(copyRoot, u"port 8"), u"");
    EXPECT_EQ(copy.port, 8u);
    EXPECT_EQ(m_tree.endpoint.port, 443u);
}

TEST_F(TreeFixture, CollectMemberColumnsGivesPrimitivePathsOfNestedRecords)
{
    ColumnTexts paths;
    ColumnTexts captions;
    // The caption has to be set before the columns are collected, as they are gathered into plain
    // texts at that point.
    m_tree.endpoint.AccessMemberInfo(u"port").SetCaption(u"Port");
    m_tree.CollectMemberColumns(paths, captions, "");
    EXPECT_EQ(paths[0], "verbose");
    EXPECT_NE(std::find(paths.begin(), paths.end(), "endpoint.port"), paths.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Port"), captions.end());
    // password is an evaluator with its own window, not a primitive member, so it gives no column
    // under its name.
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "password"), paths.end());
}

struct EchoCase {
    const char16_t* line;
    const char16_t* echo;
};

// Text after a Set verb or a "Plain:" prefix is masked. Ciphertext stays readable, and so do lines
// where Set is not the verb: in "q password.Set" it stands in the argument, and "Settings" merely
// begins with it. The row with the parentheses has a blank inside a quoted name, which must not
// end the path early.
const EchoCase EchoCases[] = {
    {u"password.Set \"hunter2\"", u"password.Set ********"},
    {u"Set\t\"hunter2\"", u"Set\t********"},
    {u"list.(name eq \"a b\").password.Set \"x\"", u"list.(name eq \"a b\").password.Set ********"},
    {u"secret \"Plain:hunter2\"", u"secret ********"},
    {u"secret \"Crypt:00\"", u"secret \"Crypt:00\""},
    {u"password.Crypt \"ABCD\"", u"password.Crypt \"ABCD\""},
    {u"limit 5", u"limit 5"},
    {u"q password.Set", u"q password.Set"},
    {u"Settings \"x\"", u"Settings \"x\""},
};

class EchoTable : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoTable, MasksPlaintextSecretsOnly)
{
    EXPECT_EQ(ToUtf8(EchoTextOf(GetParam().line)), ToUtf8(GetParam().echo));
}

INSTANTIATE_TEST_SUITE_P(Lines, EchoTable, ::testing::ValuesIn(EchoCases));

} // namespace
