// The input parser: trimming checks, verb splitting and the parenthesised test form.
#include "TestTree.h"

#include "ssh2/tallowin/evaluator/InputParser.h"

using namespace testtree;

namespace {

// Feeds lines to InputParser and checks how SplitVerb divides them into verb, delimiter,
// parenthesised test and rest. ParserFailure turns the parser's exception into a plain string, so
// one comparison covers both refused lines and accepted ones, which give an empty text. The
// context "Ctx" comes back as the prefix of the messages. The last test goes through a
// RootEvaluator instead and counts the notifications a record gets as instructions succeed or
// fail.
std::u16string ParserFailure(const std::u16string& line, RootEvaluator& root)
{
    try {
        InputParser parser(line, root, u"Ctx");
        parser.SplitVerb(u". \t");
        return u"";
    } catch (const EvaluationErr& error) {
        return error.Text();
    }
}

TEST_F(TreeFixture, ParserRefusesUntrimmedAndEmptyLines)
{
    EXPECT_EQ(ToUtf8(ParserFailure(u"", m_root)), "Ctx: No processable input");
    EXPECT_EQ(ToUtf8(ParserFailure(u"limit 5 ", m_root)), "Ctx: Input 'limit 5 ': Not trimmed");
    EXPECT_EQ(ToUtf8(ParserFailure(u"\tlimit", m_root)), "Ctx: Input '\tlimit': Not trimmed");
    EXPECT_EQ(ToUtf8(ParserFailure(u".limit", m_root)), "Ctx: Input '.limit': Missing verb");
    EXPECT_EQ(ToUtf8(ParserFailure(u"limit", m_root)), "");
}

TEST_F(TreeFixture, ParserSplitsAWordWithoutDelimiter)
{
    const std::u16string line = u"word";
    InputParser parser(line, m_root, u"Ctx");
    parser.SplitVerb(u". \t");
    EXPECT_EQ(parser.m_verb, u"word");
    // A delimiter of 0 tells the caller that the line ended before any of the given delimiters was
    // found.
    EXPECT_EQ(parser.m_delimiter, 0);
    EXPECT_TRUE(parser.m_rest.empty());
}

TEST_F(TreeFixture, ParserCutsOutATestWithAParenthesisInsideAString)
{
    // The first ")" and the escaped quote belong to the string, so the test ends at the second ")"
    // outside it. The blanks before "(" and before the closing ")" are dropped from m_verb and
    // m_test.
    const std::u16string line = u"list (name eq \"a)b\\\"c)\" ).label.x 1";
    InputParser parser(line, m_root, u"Ctx");
    parser.SplitVerb(u"(");
    EXPECT_EQ(parser.m_verb, u"list");
    EXPECT_EQ(parser.m_delimiter, u'(');
    EXPECT_EQ(ToUtf8(parser.m_test), "name eq \"a)b\\\"c)\"");
    EXPECT_EQ(ToUtf8(parser.m_rest), ".label.x 1");

    // Without a closing parenthesis the test runs to the end of the line and no error is raised.
    // The empty verb is accepted here, whereas ".limit" above is refused for it.
    const std::u16string open = u"(name eq 1";
    InputParser unclosed(open, m_root, u"Ctx");
    unclosed.SplitVerb(u"(");
    EXPECT_TRUE(unclosed.m_verb.empty());
    EXPECT_EQ(unclosed.m_test, u"name eq 1");
    EXPECT_TRUE(unclosed.m_rest.empty());
}

TEST_F(TreeFixture, EvaluationErrorsBecomeTheParsersReason)
{
    const std::u16string line = u"limit \"\\q\"";
    InputParser parser(line, m_root, u"Ctx");
    parser.SplitVerb(u". \t");
    try {
        parser.EvaluateRest();
        FAIL();
    } catch (const EvaluationErr& error) {
        // The evaluator's own message is kept whole behind the parser's context and the quoted
        // input line. Position 0 counts inside the string's content, after its opening quote.
        EXPECT_EQ(ToUtf8(error.Text()),
                  "Ctx: Input 'limit \"\\q\"': RootEvaluator: unrecognized escape sequence in expression '\\q' at "
                  "position 0");
    }
}

// Counts the change notifications of a record.
class Notified : public MemberMapEvaluator {
public:
    Notified() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override
    {
        map.Insert(MemberInfo(u"inner", &inner));
        map.Insert(MemberInfo(u"n", &n, 0));
    }
    void OnMembersChanged() override { ++changes; }
    Endpoint inner;
    DWORD n = 0;
    int changes = 0;
};

TEST_F(TreeFixture, SuccessfulInstructionsNotifyTheRecordsOnTheirPath)
{
    Notified record;
    RootEvaluator root(record);
    EXPECT_EQ(Run(root, u"n 1"), u"");
    // The instruction changes a member of inner, yet the outer record is notified as well because
    // it lies on the path.
    EXPECT_EQ(Run(root, u"inner.port 80"), u"");
    EXPECT_EQ(record.changes, 2);
    EXPECT_NE(Run(root, u"inner.port 0"), u"");
    EXPECT_NE(Run(root, u"n x"), u"");
    EXPECT_EQ(record.changes, 2);
    // Resetting the whole record counts as one change, not one per member.
    EXPECT_EQ(Run(root, u"SetDefaults"), u"");
    EXPECT_EQ(record.changes, 3);
}

} // namespace
