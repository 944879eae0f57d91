/*
 * Splits a command line into its parts and gives failures a uniform prefix. The constructor checks
 * the line, SplitVerb fills the verb, test and rest, and EvaluateRest then turns the rest into
 * m_result, so SplitVerb has to come first.
 */
#include "ssh2/tallowin/evaluator/InputParser.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

// The context is kept as a pointer, so its text must outlive the parser as well.
InputParser::InputParser(const std::u16string& line, RootEvaluator& root, const char16_t* context)
    : m_input(line), m_root(root), m_context(context)
{
    if (line.empty())
        Fail(u"No processable input");
    if (!StartsTrimmed(line) || !EndsTrimmed(line))
        Fail(u"Not trimmed");
}

void InputParser::SplitVerb(const std::u16string& delimiters)
{
    m_delimiter = SplitAtIndex(m_input, m_input.find_first_of(delimiters), m_verb, m_rest);
    if (m_delimiter == u'(') {
        m_verb = TrimRight(m_verb);
        // A copy, because m_rest is itself an output of the next split.
        const std::u16string tail = m_rest;
        const size_t close = FindFirstOfUnquoted(tail, u")");
        std::u16string test;
        SplitAtIndex(tail, close, test, m_rest);
        // For "if (x) y" split at "(", the verb becomes "if" and the test "x".
        m_test = Trim(test);
        return;
    }
    if (m_verb.empty())
        Fail(u"Missing verb");
}

void InputParser::EvaluateRest()
{
    try {
        m_root.EvaluateExpression(m_rest, m_result, RootEvaluator::ValueContext);
    } catch (const TException& error) {
        // The inner message becomes the reason, so nested failures read from the outer context to
        // the inner one. Exceptions outside the TException family pass through unchanged.
        Fail(WideMessageOf(error));
    }
}

void InputParser::Fail(const std::u16string& reason) const
{
    std::u16string message = std::u16string(m_context) + u": ";
    // An empty line has nothing to quote, so only context and reason remain.
    if (!m_input.empty())
        message += u"Input '" + m_input + u"': ";
    RaiseEvaluationErr(message + reason);
}
