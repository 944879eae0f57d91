// The value syntax read by EvaluateExpression in value context, and values printed back.
#include "TestTree.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"

using namespace testtree;

namespace {

// One expression with its expected outcome. When type is Failed, shown is the complete error text.
struct ValueCase {
    const char16_t* expression;
    DWORD type;             // expected type when it reads
    const char16_t* shown;  // ToString quoted, or the error text
};

// Marks the rows that must throw. It is compared with the result's type as well, so a row that
// reads against expectation fails on that comparison.
constexpr DWORD Failed = 99;
constexpr DWORD Num = ExpressionResult::Number, Ip = ExpressionResult::IpAddress, Str = ExpressionResult::String,
                Lit = ExpressionResult::Literal;

const ValueCase ValueCases[] = {
    {u"0x1F", Num, u"31"},
    {u"0X1f", Num, u"31"},
    {u"017", Num, u"15"},
    {u"+5", Num, u"5"},
    {u"0", Num, u"0"},
    {u"4294967295", Num, u"4294967295"},
    {u"0xFFFFFFFF", Num, u"4294967295"},
    {u"4294967296", Failed, u"RootEvaluator: invalid numeric expression '4294967296'"},
    {u"0x100000000", Failed, u"RootEvaluator: invalid numeric expression '0x100000000'"},
    {u"99999999999999999999999", Failed, u"RootEvaluator: invalid numeric expression '99999999999999999999999'"},
    {u"08", Failed, u"RootEvaluator: invalid numeric expression '08'"},
    {u"0x", Failed, u"RootEvaluator: invalid numeric expression '0x'"},
    {u"+", Failed, u"RootEvaluator: invalid numeric expression '+'"},
    {u"12ab", Failed, u"RootEvaluator: invalid numeric expression '12ab'"},
    {u"10.0.0.1", Ip, u"10.0.0.1"},
    {u"010.0.0.1", Ip, u"8.0.0.1"},
    {u"0xC0.168.0.1", Ip, u"192.168.0.1"},
    {u"255.255.255.255", Ip, u"255.255.255.255"},
    {u"300.1.1.1", Failed, u"RootEvaluator: invalid numeric expression '300.1.1.1'"},
    {u"1.2.3", Failed, u"RootEvaluator: invalid numeric expression or IP address '1.2.3'"},
    {u"1.2.3.4.5", Failed, u"RootEvaluator: invalid numeric expression or IP address '1.2.3.4.5'"},
    {u"1.2.-3.4", Failed, u"RootEvaluator: invalid numeric expression or IP address '1.2.-3.4'"},
    {u"1.2.3.256", Failed, u"RootEvaluator: invalid IP address '1.2.3.256'"},
    {u"1.2.99999999999.4", Failed, u"RootEvaluator: invalid IP address '1.2.99999999999.4'"},
    {u"\"a\\x0041\\101\"", Str, u"\"aAA\""},
    {u"\"\\\"\\'\\\\\\a\\b\\f\\n\\r\\t\\v\"", Str, u"\"\\\"'\\\\\a\b\f\\n\\r\\t\v\""},
    {u"\"\\777\"", Str, u"\"\\x01ff\""},
    {u"\"in\"ner\"", Str, u"\"in\\\"ner\""},
    {u"\"\"", Str, u"\"\""},
    {u"\"", Failed, u"RootEvaluator: unmatched quote in string expression '\"'"},
    {u"\"abc", Failed, u"RootEvaluator: unmatched quote in string expression '\"abc'"},
    {u"\"abc\\\"", Failed, u"RootEvaluator: invalid escape sequence in string expression 'abc\\' at position 3"},
    {u"\"a\\x41\"", Failed,
     u"RootEvaluator: invalid hexadecimal escape sequence in string expression 'a\\x41' at position 1 - must have "
     u"four hexadecimal digits"},
    {u"\"\\x00g0\"", Failed,
     u"RootEvaluator: invalid hexadecimal escape sequence in string expression '\\x00g0' at position 0 - must have "
     u"four hexadecimal digits"},
    {u"\"xy\\12\"", Failed,
     u"RootEvaluator: invalid octal escape sequence in string expression 'xy\\12' at position 2 - must have three "
     u"octal digits"},
    {u"\"\\q\"", Failed, u"RootEvaluator: unrecognized escape sequence in expression '\\q' at position 0"},
    {u"\"\\8\"", Failed, u"RootEvaluator: unrecognized escape sequence in expression '\\8' at position 0"},
    {u"true", Lit, u"true"},
    {u"  word  ", Lit, u"word"},
    {u"", Failed, u"RootEvaluator: expression is empty"},
    {u"$limit", Num, u"8"},
    {u"$ endpoint.address", Ip, u"10.0.0.1"},
    {u"$name", Str, u"\"main\\tx\""},
};

// GoogleTest builds a new fixture for each row, so every row starts from a tree with its defaults.
class ValueTable : public TreeFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueTable, ReadsAndPrintsBack)
{
    const ValueCase& c = GetParam();
    ExpressionResult result;
    // Takes either the printed value or the error text, so that the single comparison after the
    // try block serves both kinds of row.
    std::u16string shown;
    try {
        m_root.EvaluateExpression(c.expression, result, RootEvaluator::ValueContext);
        result.ToString(shown, true);
        EXPECT_EQ(result.type, c.type);
    } catch (const EvaluationErr& error) {
        shown = error.Text();
        // Reached when the expression throws; a row that should have read fails here as well as on
        // the text.
        EXPECT_EQ(c.type, Failed);
    }
    EXPECT_EQ(ToUtf8(shown), ToUtf8(c.shown));
    if (c.type == Str) {
        // the printed form reads back as the same string
        ExpressionResult again;
        // For the \777 row this reads \x01ff, a hexadecimal escape where the input had an octal
        // one, and must arrive at the same character.
        m_root.EvaluateExpression(shown, again, RootEvaluator::ValueContext);
        EXPECT_EQ(again.text, result.text);
    }
}

// Makes one test per row, numbered from 0 in table order, so inserting a row renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Syntax, ValueTable, ::testing::ValuesIn(ValueCases));

TEST(ValueSyntax, QuotingEscapesEveryUnitAboveAscii)
{
    // Characters above ASCII become \x with exactly four digits, the only length the reader
    // accepts: the table has \x41 refused. Tab and backslash get their short escapes.
    EXPECT_EQ(ToUtf8(QuoteWideString(u"\u00e4\u20ac\t\\")), "\"\\x00e4\\x20ac\\t\\\\\"");
}

TEST(ValueSyntax, ResultsPrintByType)
{
    // The same object is used throughout, so each setter also has to replace the type left by the
    // step before.
    ExpressionResult result;
    std::u16string text;
    result.SetIpAddress(0xC0A80001);
    // Quoting is asked for, yet an address comes out without quotes.
    result.ToString(text, true);
    EXPECT_EQ(text, u"192.168.0.1");
    // All bits set must print as an unsigned number, not as -1.
    result.SetNumber(0xFFFFFFFF);
    result.ToString(text, false);
    EXPECT_EQ(text, u"4294967295");
    // Unquoted, the tab stays a raw character; quoted, it turns into an escape.
    result.SetString(u"a\tb");
    result.ToString(text, false);
    EXPECT_EQ(text, u"a\tb");
    result.ToString(text, true);
    EXPECT_EQ(text, u"\"a\\tb\"");
    // Written directly to the field, as no setter would produce this type.
    result.type = 7;
    try {
        result.ToString(text, true);
        // Reached only if ToString did not throw; without it the test would pass when the error is
        // missing.
        FAIL();
    } catch (const EvaluationErr& error) {
        EXPECT_EQ(error.Text(), u"ExpressionResult::ToString(): unrecognized value type 7");
    }
    // Starts from the unknown type 7 and the leftover text, so both have to be reset.
    result.Clear();
    EXPECT_EQ(result.type, ExpressionResult::Number);
    EXPECT_TRUE(result.text.empty());
}

TEST(ValueSyntax, HexDecodingSkipsOtherCharactersAndAnOddLastDigit)
{
    // The digits left after skipping are 0, a, F, f and 1. They pair up as 0A and FF, and the
    // final 1 has no partner and is dropped.
    EXPECT_EQ(HexDecodeText(u"0a Ff-1"), std::string("\x0a\xff", 2));
    // Encoding writes capitals without separators, so a decoded text does not necessarily come
    // back in its original spelling.
    EXPECT_EQ(ToUtf8(HexEncodeBytes(reinterpret_cast<const BYTE*>("\x0a\xff"), 2)), "0AFF");
    EXPECT_EQ(ToUtf8(EncodingName(1252)), "code page 1252");
}

} // namespace
