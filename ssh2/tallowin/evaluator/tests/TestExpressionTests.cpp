// Test expressions decided for one record of the test tree.
#include "TestTree.h"

#include "ssh2/tallowin/evaluator/TestExpression.h"

using namespace testtree;

namespace {

// Decides test expressions against one record and compares either the result or the exact error
// text. Each row of the table becomes a test of its own: SetUp gives the record known values,
// EvaluateTest decides the expression, and an exception counts as the outcome -1. Rows that raise
// must also name their text, while the others leave it null. Two separate tests cover case folding
// and the help on operators.
struct TestCase {
    const char16_t* test;
    int holds;  // 1 holds, 0 does not, -1 raises
    const char16_t* error;
};

// The argument has to be a string literal, since it is joined to its neighbours at compile time.
#define BAD(t) u"Invalid test expression '" t u"' - "

// The record under test: name "aBC", limit 22, address 10.0.1.0, verbose true.
const TestCase TestCases[] = {
    {u"name eqi \"Abc\"", 1, nullptr},
    {u"name eq \"Abc\"", 0, nullptr},
    {u"name nei \"abd\"", 1, nullptr},
    {u"name lt \"aBCd\"", 1, nullptr},
    {u"name gt \"aBCd\"", 0, nullptr},
    {u"name ge \"aBC\"", 1, nullptr},
    {u"name\tlei\t\"ABC\"", 1, nullptr},
    {u"limit>=22", 1, nullptr},
    {u"limit >= 22", 1, nullptr},
    {u"limit >=22", 1, nullptr},
    {u"limit<23", 1, nullptr},
    {u"limit <= 21", 0, nullptr},
    {u"limit == 0x16", 1, nullptr},
    {u"limit!=22", 0, nullptr},
    {u"limit >22", 0, nullptr},
    {u"address > 10.0.0.255", 1, nullptr},
    {u"address == 167772416", 1, nullptr},
    {u"verbose == true", 1, nullptr},
    {u"verbose != false", 1, nullptr},
    {u"limit = 22", -1, BAD(u"limit = 22") u"no recognized operator present"},
    {u"limit=22", -1, BAD(u"limit=22") u"unrecognized operator type"},
    {u"limit!22", -1, BAD(u"limit!22") u"unrecognized operator type"},
    {u"==5", -1, BAD(u"==5") u"left-hand part is empty"},
    {u"limit", -1, BAD(u"limit") u"no operator supplied"},
    {u"limit ", -1, u"Test expression 'limit ' is not trimmed"},
    {u" limit == 1", -1, u"Test expression ' limit == 1' is not trimmed"},
    {u"", -1, u"Test expression is empty"},
    {u"name eq", -1, u"RootEvaluator: expression is empty"},
    {u"name == \"aBC\"", -1,
     u"The left-hand side of test expression 'name == \"aBC\"' is a string and cannot be compared numerically; use "
     u"a string comparison operator"},
    {u"limit == \"x\"", -1,
     u"The right-hand side of test expression 'limit == \"x\"' is a string and cannot be compared numerically; use "
     u"a string comparison operator"},
    {u"verbose eq \"true\"", -1, BAD(u"verbose eq \"true\"") u"string comparison attempted with non-string arguments"},
    {u"verbose > true", -1, BAD(u"verbose > true") u"invalid operator for comparison of literal values"},
    {u"verbose == 1", -1,
     u"The left-hand side of test expression 'verbose == 1' is a literal, while the right-hand side is not; literal "
     u"can only be compared to a literal"},
    {u"limit == word", -1,
     u"The right-hand side of test expression 'limit == word' is a literal, while the left-hand side is not; "
     u"literal can only be compared to a literal"},
    {u"missing == 1", -1, u"MemberMapEvaluator: Input 'missing': No member named 'missing' was found"},
    {u"name eqi \"\\x00c4bc\"", 0, nullptr},
};

class TestTable : public TreeFixture, public ::testing::WithParamInterface<TestCase> {
protected:
    void SetUp() override
    {
        // Mixed case lets the rows tell eq from eqi: "Abc" equals this name just when case is
        // ignored.
        m_tree.name = u"aBC";
        m_tree.limit = 22;
        m_tree.address = 0x0A000100;
        m_tree.verbose = true;
    }
};

TEST_P(TestTable, HoldsOrFailsWithItsText)
{
    const TestCase& c = GetParam();
    try {
        const bool holds = IsolatedEvaluator::EvaluateTest(m_tree, c.test, m_root);
        // The result is mapped to 1 or 0, so a row that expects -1 fails here if the expression is
        // decided without an exception.
        EXPECT_EQ(holds ? 1 : 0, c.holds);
    } catch (const EvaluationErr& error) {
        EXPECT_EQ(c.holds, -1);
        // The null text of a row that should not raise is replaced by an empty one, so an
        // unexpected exception is reported as a mismatch instead of passing null on.
        EXPECT_EQ(ToUtf8(error.Text()), ToUtf8(c.error ? c.error : u""));
    }
}

INSTANTIATE_TEST_SUITE_P(Tests, TestTable, ::testing::ValuesIn(TestCases));

TEST(TestExpressions, CaseFoldingIsAsciiOnly)
{
    Settings record;
    RootEvaluator root(record);
    record.name = u"\u00e4bc";
    // The two spellings of the accented letter, 00c4 and 00e4, differ in case alone. Folding
    // leaves both untouched, so the names stay unequal.
    EXPECT_FALSE(IsolatedEvaluator::EvaluateTest(record, u"name eqi \"\\x00c4bc\"", root));
    // With the accented letter spelled alike, just "BC" against "bc" has to be folded, and the
    // comparison holds.
    EXPECT_TRUE(IsolatedEvaluator::EvaluateTest(record, u"name eqi \"\\x00e4BC\"", root));
}

TEST(TestExpressions, HelpHasSixIndentedLines)
{
    const std::u16string help = DescribeTestExpressions(u"  ");
    // Counts line ends, so the last line must have one as well.
    EXPECT_EQ(std::count(help.begin(), help.end(), u'\n'), 6);
    EXPECT_EQ(help.rfind(u"  Example test expression:\r\n", 0), 0u);
    EXPECT_NE(help.find(u"  Case-insensitive string comparison operators: gti lti gei lei eqi nei\r\n"),
              std::u16string::npos);
}

} // namespace
