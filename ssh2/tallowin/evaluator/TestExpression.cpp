/*
 * Decides whether an evaluator meets a test such as name eqi "mirvel". TestParser cuts the text
 * into a left query, an operator and a right expression, all before anything is evaluated.
 * EvaluateTest then asks the subject for the left value and the root for the right one, and
 * compares them by the kind of operator: symbols take numbers, addresses and literals, words take
 * strings. Operands that do not suit the operator raise an error and do not count as a failed
 * test.
 */
#include "ssh2/tallowin/evaluator/TestExpression.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

namespace {

enum OpType : DWORD { GreaterEqual = 0, LessEqual = 1, Greater = 2, Less = 3, Equal = 4, NotEqual = 5 };

struct SymbolicOperator {
    const char16_t* text;
    OpType opType;
};

// In the order they are tried; the longer forms first.
constexpr SymbolicOperator SymbolicOperators[] = {
    {u">=", GreaterEqual}, {u"<=", LessEqual}, {u">", Greater}, {u"<", Less}, {u"==", Equal}, {u"!=", NotEqual},
};

struct WordOperator {
    const char16_t* word;
    OpType opType;
    bool caseInsensitive;
};

// These are matched as whole words, so ge cannot swallow gei and the order of the rows is free,
// unlike in the symbol table.
constexpr WordOperator WordOperators[] = {
    {u"ge", GreaterEqual, false}, {u"le", LessEqual, false}, {u"gt", Greater, false},
    {u"lt", Less, false},         {u"eq", Equal, false},     {u"ne", NotEqual, false},
    {u"gei", GreaterEqual, true}, {u"lei", LessEqual, true}, {u"gti", Greater, true},
    {u"lti", Less, true},         {u"eqi", Equal, true},     {u"nei", NotEqual, true},
};

// Both sides are still unevaluated text here. The case flag matters only when stringComparison is
// set.
struct ParsedTest {
    std::u16string left;
    std::u16string right;
    OpType opType = Equal;
    bool stringComparison = false;
    bool caseInsensitive = false;
};

class TestParser {
public:
    // Only a reference is kept, so the test string must outlive the parser.
    explicit TestParser(const std::u16string& test) : m_test(test) {}

    ParsedTest Parse()
    {
        if (m_test.empty())
            RaiseEvaluationErr(u"Test expression is empty");
        // With the ends trimmed, a blank found by the split below has text on both sides of it.
        if (!StartsTrimmed(m_test) || !EndsTrimmed(m_test))
            RaiseEvaluationErr(u"Test expression '" + m_test + u"' is not trimmed");
        ParsedTest parsed;
        // The split character is returned and belongs to neither part. "count>=5" gives count, '>'
        // and "=5"; name eqi "x" gives name, a blank and eqi "x". A text without any of these
        // characters leaves the right part empty.
        const char16_t split = SplitAtIndex(m_test, m_test.find_first_of(u"!=<> \t"), parsed.left, parsed.right);
        if (parsed.left.empty())
            Fail(u"left-hand part is empty");
        if (parsed.right.empty())
            Fail(u"no operator supplied");
        // After a blank the operator is still to come; any other split character is already its
        // first character.
        if (split == u' ' || split == u'\t')
            ReadSpacedOperator(parsed);
        else
            ReadAttachedOperator(split, parsed);
        // Removes blanks between operator and operand. The operand may be empty, as in "a ==";
        // EvaluateExpression refuses that in value context.
        parsed.right = TrimLeft(parsed.right);
        return parsed;
    }

    [[noreturn]] void Fail(const std::u16string& reason) const
    {
        RaiseEvaluationErr(u"Invalid test expression '" + m_test + u"' - " + reason);
    }

private:
    // The operator starts at the split character, which is already cut off the right part.
    void ReadAttachedOperator(char16_t split, ParsedTest& parsed) const
    {
        // For "count>=5" this joins '>' and "=5" to ">=5", which matches ">=" and leaves "5".
        // Trying ">" first would leave "=5" as the operand.
        const std::u16string joined = split + parsed.right;
        for (const SymbolicOperator& candidate : SymbolicOperators)
            if (StartsWith(joined, candidate.text)) {
                parsed.opType = candidate.opType;
                parsed.right = joined.substr(std::char_traits<char16_t>::length(candidate.text));
                return;
            }
        // A single = or ! gets this far, since neither is an operator on its own.
        Fail(u"unrecognized operator type");
    }

    void ReadSpacedOperator(ParsedTest& parsed) const
    {
        parsed.right = TrimLeft(parsed.right);
        // Symbols are matched as a prefix, so "a >=5" needs no blank after the operator.
        for (const SymbolicOperator& candidate : SymbolicOperators)
            if (StartsWith(parsed.right, candidate.text)) {
                parsed.opType = candidate.opType;
                parsed.right.erase(0, std::char_traits<char16_t>::length(candidate.text));
                return;
            }
        std::u16string word;
        std::u16string after;
        // A word operator must be followed by a blank: in name eqi"x" the word would be the whole
        // of eqi"x", which matches no row.
        SplitAtIndex(parsed.right, parsed.right.find_first_of(u" \t"), word, after);
        for (const WordOperator& candidate : WordOperators)
            if (word == candidate.word) {
                parsed.opType = candidate.opType;
                // The word form alone selects string comparison; symbols leave the flag false.
                parsed.stringComparison = true;
                parsed.caseInsensitive = candidate.caseInsensitive;
                parsed.right = after;
                return;
            }
        Fail(u"no recognized operator present");
    }

    static bool StartsWith(const std::u16string& text, const char16_t* prefix)
    {
        // A text shorter than the prefix compares unequal, so no length check is needed first.
        return text.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
    }

    const std::u16string& m_test;
};

// `unrecognized` begins the text of an opType that the parser cannot give.
template <class T>
bool Relation(OpType opType, const T& left, const T& right, const char16_t* unrecognized)
{
    // Numbers compare by value, strings by code unit from the left. So 10 is greater than 9 as a
    // number, while the string "10" is less than "9".
    switch (opType) {
    case GreaterEqual: return left >= right;
    case LessEqual: return left <= right;
    case Greater: return left > right;
    case Less: return left < right;
    case Equal: return left == right;
    case NotEqual: return left != right;
    default:
        RaiseEvaluationErr(unrecognized + DecimalText(opType));
    }
}

constexpr const char16_t* NumericUnrecognized = u"IsolatedEvaluator: unrecognized numeric opType: ";
constexpr const char16_t* StringUnrecognized = u"IsolatedEvaluator: unrecognized string opType: ";

bool IsNumeric(const ExpressionResult& result)
{
    // Both types are compared through the value field, so a number may also be tested against an
    // address.
    return result.type == ExpressionResult::Number || result.type == ExpressionResult::IpAddress;
}

bool CompareSymbolic(const std::u16string& test, const ParsedTest& parsed, const ExpressionResult& left,
                     const ExpressionResult& right)
{
    // Literals are settled first: either both sides are literal or neither is, and past this part
    // only numeric operands are accepted.
    const bool leftLiteral = left.type == ExpressionResult::Literal;
    const bool rightLiteral = right.type == ExpressionResult::Literal;
    if (leftLiteral) {
        if (!rightLiteral)
            RaiseEvaluationErr(u"The left-hand side of test expression '" + test +
                               u"' is a literal, while the right-hand side is not; literal can only be compared "
                               u"to a literal");
        // Literals are compared as names and have no order, so only == and != make sense.
        if (parsed.opType != Equal && parsed.opType != NotEqual)
            RaiseEvaluationErr(u"Invalid test expression '" + test +
                               u"' - invalid operator for comparison of literal values");
        // With different texts and !=, both brackets are false and the result is true; with
        // different texts and ==, false meets true and the result is false.
        return (left.text == right.text) == (parsed.opType == Equal);
    }
    if (rightLiteral)
        RaiseEvaluationErr(u"The right-hand side of test expression '" + test +
                           u"' is a literal, while the left-hand side is not; literal can only be compared to a "
                           u"literal");
    const char16_t* const notNumeric =
        u"' is a string and cannot be compared numerically; use a string comparison operator";
    if (!IsNumeric(left))
        RaiseEvaluationErr(u"The left-hand side of test expression '" + test + notNumeric);
    if (!IsNumeric(right))
        RaiseEvaluationErr(u"The right-hand side of test expression '" + test + notNumeric);
    return Relation(parsed.opType, left.value, right.value, NumericUnrecognized);
}

bool CompareStrings(const std::u16string& test, const ParsedTest& parsed, const ExpressionResult& left,
                    const ExpressionResult& right)
{
    // A bare word on the right is a Literal in value context, so name eqi mirvel is refused and
    // the word needs quotes.
    if (left.type != ExpressionResult::String || right.type != ExpressionResult::String)
        RaiseEvaluationErr(u"Invalid test expression '" + test +
                           u"' - string comparison attempted with non-string arguments");
    // Both sides are folded, so "Mirvel" eqi "mirvel" holds, and the ordering operators also see
    // the folded text.
    if (parsed.caseInsensitive)
        return Relation(parsed.opType, ToLowerAscii(left.text), ToLowerAscii(right.text), StringUnrecognized);
    return Relation(parsed.opType, left.text, right.text, StringUnrecognized);
}

constexpr const char16_t* TestHelpLines[] = {
    u"Example test expression:",
    u"  someType.someList.(name eqi \"mirvel\").someValue 123",
    u"affects the first entry of someList where the 'name' member is \"Mirvel\".",
    u"Numeric comparison operators: > < >= <= == !=",
    u"String comparison operators: gt lt ge le eq ne",
    u"Case-insensitive string comparison operators: gti lti gei lei eqi nei",
};

} // namespace

bool IsolatedEvaluator::EvaluateTest(Evaluator& subject, const std::u16string& test, RootEvaluator& root)
{
    // Parsing comes first, so a malformed test raises its error before the subject is queried.
    const ParsedTest parsed = TestParser(test).Parse();
    ExpressionResult left;
    // The left path is relative to the subject, with no With prefix. The right side goes through
    // the root, where a $ path starts at the top of the tree.
    subject.ProcessQuery(parsed.left, root, std::u16string(), std::u16string(), left);
    ExpressionResult right;
    root.EvaluateExpression(parsed.right, right, RootEvaluator::ValueContext);
    if (parsed.stringComparison)
        return CompareStrings(test, parsed, left, right);
    return CompareSymbolic(test, parsed, left, right);
}

std::u16string DescribeTestExpressions(const std::u16string& indent)
{
    std::u16string text;
    for (const char16_t* line : TestHelpLines)
        text += indent + line + u"\r\n";
    return text;
}
