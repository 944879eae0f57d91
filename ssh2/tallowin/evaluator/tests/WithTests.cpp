// With blocks: nesting, absolute paths, unbalanced closing and failures that leave the stack.
#include "TestTree.h"

using namespace testtree;

namespace {

// Puts a Settings record one level down, so that paths such as inner.endpoint.port have three
// parts and clauses can nest.
class Outer : public MemberMapEvaluator {
public:
    Outer() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override
    {
        map.Insert(MemberInfo(u"inner", &inner));
        map.Insert(MemberInfo(u"count", &count, 0));
    }
    Settings inner;
    DWORD count = 0;
};

// Adds a second root over Outer beside the inherited m_root. As in the fixture, the tree is
// declared before the root that refers to it.
class WithBlocks : public TreeFixture {
protected:
    Outer m_outer;
    RootEvaluator m_outerRoot{m_outer};
};

TEST_F(WithBlocks, NestedClausesResolveUnderTheOuterOne)
{
    // The brace is optional, as the next line shows, and the clause stays open between separate
    // calls because the root keeps the stack.
    EXPECT_EQ(Run(m_outerRoot, u"With inner {"), u"");
    // A relative path is resolved under the open clause, giving inner.endpoint; a tab separates as
    // well as a space.
    EXPECT_EQ(Run(m_outerRoot, u"With\tendpoint"), u"");
    EXPECT_EQ(ToUtf8(Query(m_outerRoot, u"WithClauses")), "inner.\r\ninner.endpoint.\r\n");
    EXPECT_EQ(Run(m_outerRoot, u"port 99"), u"");
    EXPECT_EQ(m_outer.inner.endpoint.port, 99u);
    EXPECT_EQ(ToUtf8(Query(m_outerRoot, u"port")), "99");
    // The $ starts again at the root. Without it the path would be looked up below inner.endpoint.
    EXPECT_EQ(Run(m_outerRoot, u"With $inner.tag"), u"");
    EXPECT_EQ(ToUtf8(Query(m_outerRoot, u"WithClauses")), "inner.\r\ninner.endpoint.\r\ninner.tag.\r\n");
    // The brace closes inner.tag and EndWith closes inner.endpoint, which leaves inner as the
    // current clause.
    EXPECT_EQ(Run(m_outerRoot, u"}"), u"");
    EXPECT_EQ(Run(m_outerRoot, u"EndWith"), u"");
    EXPECT_EQ(Run(m_outerRoot, u"SetDefaults"), u"");  // applies to the clause's record only
    // The reset of inner reaches down into its nested endpoint: 99 is back to 22.
    EXPECT_EQ(m_outer.inner.endpoint.port, 22u);
    EXPECT_EQ(Run(m_outerRoot, u"}"), u"");
    EXPECT_EQ(ToUtf8(Run(m_outerRoot, u"}")), "RootEvaluator: EndWith: there is no with clause to end");
    EXPECT_EQ(ToUtf8(Query(m_outerRoot, u"WithClauses")), "No With clauses are currently active.");
}

struct WithFailure {
    const char16_t* line;
    const char16_t* error;
};

// The keyword is case-sensitive and needs a separator: with endpoint and Withendpoint are both
// taken for member input. A path that ends at a plain value, such as limit, is refused because a
// clause needs a record.
const WithFailure WithFailures[] = {
    {u"With limit", u"RootEvaluator: the With expression must resolve to a canonical member path"},
    {u"With nothing {", u"MemberMapEvaluator: Input 'nothing': No member named 'nothing' was found"},
    {u"With {", u"RootEvaluator: the With clause requires a non-empty path parameter"},
    {u"With $", u"RootEvaluator: the With clause requires a non-empty path parameter"},
    {u"with endpoint", u"MemberMapEvaluator: Input 'with endpoint': No member named 'with' was found"},
    {u"Withendpoint", u"MemberMapEvaluator: Input 'Withendpoint': Does not contain an expression"},
    {u"EndWith", u"RootEvaluator: EndWith: there is no with clause to end"},
    {u"With 5", u"MemberMapEvaluator: Input '5': No member named '5' was found"},
};

class WithFailureTable : public TreeFixture, public ::testing::WithParamInterface<WithFailure> {};

// Checks the stack as well as the text, since a clause left behind by a failed line would redirect
// every later one.
TEST_P(WithFailureTable, FailsAndPushesNothing)
{
    EXPECT_EQ(ToUtf8(Run(GetParam().line)), ToUtf8(GetParam().error));
    EXPECT_TRUE(m_root.WithClauses().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, WithFailureTable, ::testing::ValuesIn(WithFailures));

TEST_F(WithBlocks, FailedInstructionUnderAClauseLeavesItOpen)
{
    // A dotted path opens one clause, not one for each part.
    ASSERT_EQ(Run(m_outerRoot, u"With inner.endpoint {"), u"");
    EXPECT_EQ(ToUtf8(Run(m_outerRoot, u"port 0")),
              "MemberMapEvaluator: Input 'port 0': The value must be between 1 and 65535.");
    EXPECT_EQ(m_outerRoot.CurrentWithPrefix(), u"inner.endpoint.");
}

TEST_F(WithBlocks, UnbalancedScriptLeavesItsClausesOpen)
{
    // Two clauses are opened and one is closed, so inner remains after the script ends without an
    // error.
    ASSERT_EQ(ToUtf8(TypeBack(m_outerRoot, u"With inner {\r\nWith endpoint {\r\nport 5\r\n}")), "");
    EXPECT_EQ(m_outerRoot.CurrentWithPrefix(), u"inner.");
    // Names are looked up in the clause's record only, with no fallback to the root, where count
    // would be found.
    EXPECT_EQ(ToUtf8(Run(m_outerRoot, u"count 1")), "MemberMapEvaluator: Input 'count 1': No member named 'count' was found");
}

TEST_F(WithBlocks, StarAnswerOfANestedTreeTypesBackThroughNestedBlocks)
{
    // Both values differ from their defaults, so the copy can get them only from the script.
    ASSERT_EQ(Run(m_outerRoot, u"inner.endpoint.port 1000"), u"");
    ASSERT_EQ(Run(m_outerRoot, u"count 3"), u"");
    const std::u16string star = Query(m_outerRoot, u"*");
    EXPECT_NE(star.find(u"With inner {\r\n  verbose false\r\n"), std::u16string::npos);
    EXPECT_NE(star.find(u"  With endpoint {\r\n    port 1000\r\n"), std::u16string::npos);
    EXPECT_NE(star.find(u"  }\r\n"), std::u16string::npos);
    Outer copy;
    RootEvaluator copyRoot(copy);
    ASSERT_EQ(ToUtf8(TypeBack(copyRoot, star)), "");
    // The answer closes every block that it opens.
    EXPECT_TRUE(copyRoot.WithClauses().empty());
    EXPECT_EQ(ToUtf8(Query(copyRoot, u"*")), ToUtf8(star));
}

} // namespace
