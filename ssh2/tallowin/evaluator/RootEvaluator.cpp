/*
 * Takes lines and expressions of the settings language and turns them into calls on the top
 * evaluator. ProcessInstruction handles opening and closing With clauses itself and forwards other
 * lines; EvaluateExpression chooses between value, string and query by the first character. Bare
 * paths get the innermost entry of m_withClauses in front, while a leading $ starts at the root
 * and ignores the clauses. Errors are raised before the stack changes, so a failed With leaves the
 * earlier clauses in force.
 */
#include "ssh2/tallowin/evaluator/RootEvaluator.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "ssh2/tallowin/evaluator/TestExpression.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

namespace {

constexpr const char16_t* RootHelpLines[] = {
    u"- The \"?\" query will display possible instructions and queries at the root",
    u"  level. The \"*\" query will display current values of the whole hierarchy.",
    u"  The \"%\" query will do the same, but without values that equal defaults.",
    u"- The \"SetDefaults\" instruction will reset the whole hierarchy to defaults.",
    u"- Most nested types understand the following special query types:",
    u"    <type>.? for a list of possible instructions and queries",
    u"    <type>.* for the current values of all contained elements",
    u"    <type>.% for the list of those values that differ from their defaults",
    u"- Most nested types understand the following special instruction:",
    u"    <type>.SetDefaults to set that type and its descendants to their defaults",
    u"- Contained types are referenced by appending their names to their parents,",
    u"  separated by a single dot, e.g.: 'someType.someSubType.?'",
    u"- Test expressions are possible in some contexts",
};

constexpr const char16_t* WithHelpLines[] = {
    u"- 'With' clauses provide easier access to deeply nested settings. For example:",
    u"    With someType.list.(name eqi \"Default\") {",
    u"      fileNameSetting \"c:\\\\SomeFile\"",
    u"      With listenSks.New {",
    u"        listenIntf 10.10.10.1",
    u"        listenPort 5554",
    u"      }",
    u"      listenSks.NewCommit",
    u"    }",
    u"  This has identical effects to:",
    u"    someType.list.(name eqi \"Default\").fileNameSetting \"c:\\\\SomeFile\"",
    u"    someType.list.(name eqi \"Default\").listenSks.New.listenIntf 10.10.10.1",
    u"    someType.list.(name eqi \"Default\").listenSks.New.listenPort 5554",
    u"    someType.list.(name eqi \"Default\").listenSks.NewCommit",
    u"- The \"WithClauses\" query shows the currently active With clauses.",
};

template <size_t N>
std::u16string JoinLines(const char16_t* const (&lines)[N])
{
    std::u16string text;
    for (const char16_t* line : lines)
        text += std::u16string(line) + u"\r\n";
    return text;
}

bool IsWithLine(const std::u16string& line)
{
    // The size test makes line[4] valid. The blank after the keyword keeps WithClauses, or With on
    // its own, from counting as a clause; such lines go to the tree.
    return line.size() >= 5 && line.compare(0, 4, u"With") == 0 && (line[4] == u' ' || line[4] == u'\t');
}

} // namespace

std::u16string RootEvaluator::HelpText()
{
    // The test-expression text is indented by two blanks because it belongs under the last line of
    // the root help.
    return JoinLines(RootHelpLines) + DescribeTestExpressions(u"  ") + JoinLines(WithHelpLines);
}

std::u16string RootEvaluator::CurrentWithPrefix() const
{
    // The last entry is enough, as OpenWith stores complete paths and not just the added part.
    return m_withClauses.empty() ? std::u16string() : m_withClauses.back();
}

void RootEvaluator::ProcessInstruction(const std::u16string& line)
{
    const std::u16string trimmed = Trim(line);
    if (trimmed.empty())
        RaiseEvaluationErr(u"RootEvaluator: instruction is empty");
    if (IsWithLine(trimmed)) {
        OpenWith(trimmed);
        return;
    }
    if (trimmed == u"EndWith" || trimmed == u"}") {
        CloseWith();
        return;
    }
    // With "a.b." in force, the line "c 5" reaches the top evaluator as "a.b.c 5".
    m_top->ProcessInstruction(CurrentWithPrefix() + trimmed, *this);
}

void RootEvaluator::OpenWith(const std::u16string& line)
{
    // Skips the four letters and the blank that IsWithLine has checked.
    std::u16string path = Trim(line.substr(5));
    // A lone $ or brace would leave no path once the steps below strip it, and path.front() needs
    // at least one character.
    if (path.empty() || path == u"$" || path == u"{")
        RaiseEvaluationErr(u"RootEvaluator: the With clause requires a non-empty path parameter");
    // The brace is optional: "With a.b {" and "With a.b" both give the path a.b.
    if (path.back() == u'{')
        path = TrimRight(path.substr(0, path.size() - 1));
    if (path.front() == u'$')
        path.erase(0, 1);
    else
        path = CurrentWithPrefix() + path;
    ExpressionResult result;
    m_top->ProcessQuery(path, *this, std::u16string(), std::u16string(), result);
    // A String result alone proves nothing, since a text value has that type too; namesRecord
    // marks text that is a member path.
    if (result.type != ExpressionResult::String || !result.namesRecord)
        RaiseEvaluationErr(u"RootEvaluator: the With expression must resolve to a canonical member path");
    // The canonical text is stored, not what was typed. The dot lets later lines be appended
    // directly.
    m_withClauses.push_back(result.text + u".");
}

void RootEvaluator::CloseWith()
{
    if (m_withClauses.empty())
        RaiseEvaluationErr(u"RootEvaluator: EndWith: there is no with clause to end");
    m_withClauses.pop_back();
}

std::u16string RootEvaluator::DescribeWithClauses() const
{
    if (m_withClauses.empty())
        return u"No With clauses are currently active.";
    std::u16string text;
    // Outermost clause first, so the last line is the prefix in force.
    for (const std::u16string& clause : m_withClauses)
        text += clause + u"\r\n";
    return text;
}

void RootEvaluator::EvaluateExpression(const std::u16string& expression, ExpressionResult& result, INT context)
{
    const std::u16string x = Trim(expression);
    if (x.empty()) {
        if (context == ValueContext)
            RaiseEvaluationErr(u"RootEvaluator: expression is empty");
        result.SetString(HelpText());
        return;
    }
    // Tested before any path handling, so a member name that begins with a digit cannot be queried
    // as a bare path. A minus sign is not accepted here; in value context "-5" becomes a Literal.
    if (x.front() == u'+' || (x.front() >= u'0' && x.front() <= u'9')) {
        ReadNumberOrAddress(x, result);
        return;
    }
    if (x.front() == u'"') {
        ReadQuotedString(x, result);
        return;
    }
    // Works in both contexts, so an instruction's argument can be read from another setting, by a
    // path from the root.
    if (x.front() == u'$') {
        m_top->ProcessQuery(TrimLeft(x.substr(1)), *this, std::u16string(), std::u16string(), result);
        return;
    }
    if (context == ValueContext) {
        result.SetLiteral(x);
        return;
    }
    // An unknown context is noticed only here; empty text and the forms above are answered without
    // looking at it.
    if (context != QueryContext)
        RaiseEvaluationErr(u"RootEvaluator: unrecognized context value");
    // Answered before the tree is asked, so a top-level member of this name would need the $ form.
    if (x == u"WithClauses") {
        result.SetString(DescribeWithClauses());
        return;
    }
    m_top->ProcessQuery(CurrentWithPrefix() + x, *this, std::u16string(), std::u16string(), result);
}
