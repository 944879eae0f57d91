// The queries of a list: "?", the write-back answers "*" and "%", Count, New, All, <id> and
// (<test>). Only New may change the list (it creates the pending entry).
#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"

#include "DuDarLib/DuDarSortedList.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/InputParser.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/evaluator/TestExpression.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/evaluator/VerbTable.h"
#include "ssh2/tallowin/lists/ListEntryId.h"

namespace {

// Answers a query by splitting a leading verb from its text and choosing a handler by that verb,
// by a leading digit or by an opening bracket. A handler that addresses one entry finds its
// element and builds its path from the member path and the id. It then returns that path as a
// reference, or passes the rest of the query to the element's own ProcessQuery with the path as
// the new member path. The handlers reach entries through the virtual model operations and the
// parser's split fields. Refusals go through parser.Fail, and the code after such a call relies on
// it not returning.
constexpr const char16_t* Context = u"SortedListEvaluator";
// A string object rather than a pointer, so that adding it to a char16_t pointer or a literal
// concatenates.
const std::u16string LineEnd = u"\r\n";

// Plain text, not derived from the verb table in ProcessQuery: a verb added or renamed there must
// be changed here as well.
constexpr const char16_t* HelpLines[] = {
    u"Instructions:",
    u"  Clear, removes all entries, implies NewClear",
    u"  Erase <id>, removes the entry with the specified id",
    u"  Erase(<test>), removes all entries that satisfy the test condition",
    u"  New, references a new entry that has not yet been added to the list",
    u"    if the new entry has not yet been referenced or a previous new entry has",
    u"    just been committed or cleared, a new entry with a unique id is created",
    u"  CreateNewWithId <id>, explicitly creates a new entry with the specified id;",
    u"    the id must be non-zero, numeric, and unique across the current list",
    u"  NewClear, clears the entry referenced with 'New'",
    u"  NewCommit, commits the entry referenced with 'New' into the list",
    u"  All, executes the instruction on each of the list entries",
    u"  (<test>), references the first entry that satisfies the condition",
    u"  <id>, references the entry with the specified id",
    u"Queries:",
    u"  Count, returns the number of entries in the vector",
    u"  Count(<test>), returns the number of entries that satisfy the condition",
    u"  New, references a new entry that has not yet been added to the list",
    u"    if the new entry has not yet been referenced or a previous new entry has",
    u"    just been committed or cleared, a new entry with a unique id is created",
    u"  All, evaluates the query on all entries, returning a multi-line string",
    u"    if no query is specified, returns full names of entries with unique ids",
    u"  (<test>), references the first entry that satisfies the condition",
    u"  <id>, references the entry with the specified id",
    u"Test expressions:",
};

std::u16string HelpText()
{
    std::u16string text;
    for (const char16_t* line : HelpLines)
        text += line + LineEnd;
    return text + DescribeTestExpressions(u"  ");
}

// Looks at the first character alone: "Name" passes, while "" and " Name" do not. The element
// judges whatever follows.
bool IsForwardable(const std::u16string& rest)
{
    return !rest.empty() && !IsLanguageSpace(rest.front());
}

// The flag tells a path that stands for an entry from an ordinary string answer. AllQuery, whose
// text may hold many paths, does not set it.
void SetNodeReference(ExpressionResult& result, const std::u16string& path)
{
    result.SetString(path);
    result.namesRecord = 1;
}

} // namespace

void SortedListEvaluatorBase::ProcessQuery(const std::u16string& query, RootEvaluator& root,
                                           const std::u16string& memberPath, const std::u16string& indent,
                                           ExpressionResult& result)
{
    using Handler = void (SortedListEvaluatorBase::*)(InputParser&, RootEvaluator&, const std::u16string&,
                                                      const std::u16string&, ExpressionResult&);
    // Table handlers share one signature, so some ignore arguments. IdQuery and MatchQuery stay
    // outside because no fixed verb selects them.
    static constexpr Verb<Handler> Verbs[] = {
        {u"?", &SortedListEvaluatorBase::HelpQuery},
        {u"*", &SortedListEvaluatorBase::WriteBackQuery},
        {u"%", &SortedListEvaluatorBase::WriteBackQuery},
        {u"Count", &SortedListEvaluatorBase::CountQuery},
        {u"New", &SortedListEvaluatorBase::NewQuery},
        {u"All", &SortedListEvaluatorBase::AllQuery},
    };
    InputParser parser(query, root, Context);
    // For "12.Name" the verb is "12", the delimiter '.' and the rest "Name". For "(test).Name" the
    // verb is empty and the text in the brackets is in m_test.
    parser.SplitVerb(u"(.");
    const std::u16string& verb = parser.m_verb;
    // Fixed verbs are tried first. A leading digit is enough to choose IdQuery, so "12x" gets
    // there and is judged by ReadEntryId.
    if (const Verb<Handler>* entry = FindVerb(Verbs, verb))
        (this->*entry->run)(parser, root, memberPath, indent, result);
    else if (!verb.empty() && verb.front() >= u'0' && verb.front() <= u'9')
        IdQuery(parser, root, memberPath, result);
    else if (verb.empty() && parser.m_delimiter == u'(')
        MatchQuery(parser, root, memberPath, result);
    else
        parser.Fail(u"Sequence '" + verb + u"' could not be interpreted");
}

void SortedListEvaluatorBase::HelpQuery(InputParser& parser, RootEvaluator&, const std::u16string&,
                                        const std::u16string&, ExpressionResult& result)
{
    if (parser.m_delimiter != 0)
        parser.Fail(u"Invalid characters after '?'");
    result.SetString(HelpText());
}

// Typed back, the text rebuilds the same entries with the same ids in the same order.
void SortedListEvaluatorBase::WriteBackQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                                             const std::u16string& indent, ExpressionResult& result)
{
    const std::u16string& verb = parser.m_verb;
    if (parser.m_delimiter != 0)
        parser.Fail(u"Invalid characters after '" + verb + u"'");
    const bool changesOnly = verb == u"%";
    // Under "%" a list in its default state shrinks to one line; "*" writes such a list out in
    // full.
    if (changesOnly && IsDefault()) {
        result.SetString(indent + u"SetDefaults" + LineEnd);
        return;
    }
    // Clearing first makes the text replace the list it is typed into. For an empty list, "*"
    // yields this line alone.
    std::u16string text = indent + u"Clear" + LineEnd;
    for (DWORD i = 0; i < EntryCount(); ++i) {
        // The id is written out because "New" would pick a fresh one, and entry paths contain the
        // id. Entries 3 and 7 give "CreateNewWithId 3", its members and "NewCommit", then the same
        // for 7.
        text += indent + u"CreateNewWithId " + DecimalText(EntryIdAt(i)) + LineEnd;
        Evaluator& element = *ElementAt(i);
        // CreateNewWithId already makes a default element, so under "%" a default one needs no
        // member lines. Its entry is still written, which keeps the count and the id.
        if (!changesOnly || !element.IsDefault())
            text += DescribeEvaluatorMembers(verb, element, root, memberPath, indent, u"New");
        // Each entry is committed before the next CreateNewWithId, which discards whatever is
        // still pending.
        text += indent + u"NewCommit" + LineEnd;
    }
    result.SetString(text);
}

void SortedListEvaluatorBase::CountQuery(InputParser& parser, RootEvaluator& root, const std::u16string&,
                                         const std::u16string&, ExpressionResult& result)
{
    // A bare "Count" leaves out the pending entry, which is not among the entries.
    if (parser.m_delimiter == 0) {
        result.SetNumber(EntryCount());
        return;
    }
    if (parser.m_delimiter != u'(')
        parser.Fail(u"Invalid separator character after 'Count'");
    // Blanks after the closing bracket are tolerated; a count is a plain number, so there is
    // nothing to forward to.
    if (!Trim(parser.m_rest).empty())
        parser.Fail(u"Invalid characters after 'Count'");
    if (parser.m_test.empty())
        parser.Fail(u"'Count' test expression is empty");
    DWORD count = 0;
    for (DWORD i = 0; i < EntryCount(); ++i)
        if (IsolatedEvaluator::EvaluateTest(*ElementAt(i), parser.m_test, root))
            ++count;
    result.SetNumber(count);
}

void SortedListEvaluatorBase::NewQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                                       const std::u16string&, ExpressionResult& result)
{
    // Must come before the path is built: PendingId is 0 until an entry is pending. Repeated
    // queries reach the same element until it is committed or discarded.
    Evaluator& element = CreatedNew(parser);
    const std::u16string path = EntryPath(memberPath, PendingId());
    if (parser.m_delimiter == 0)
        SetNodeReference(result, path);
    else if (parser.m_delimiter == u'.')
        element.ProcessQuery(parser.m_rest, root, path, std::u16string(), result);
    else
        parser.Fail(u"Invalid separator character after 'New'");
}

void SortedListEvaluatorBase::AllQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                                       const std::u16string&, ExpressionResult& result)
{
    if (parser.m_delimiter != 0 && parser.m_delimiter != u'.')
        parser.Fail(u"Invalid separator character after 'All'");
    // Checked before the loop, so a malformed query is refused even when the list is empty.
    if (parser.m_delimiter == u'.' && !IsForwardable(parser.m_rest))
        parser.Fail(u"Characters following 'All.' do not resemble an expression");
    std::u16string text;
    for (DWORD i = 0; i < EntryCount(); ++i) {
        const std::u16string path = EntryPath(memberPath, EntryIdAt(i));
        if (parser.m_delimiter == 0) {
            text += path + LineEnd;
            continue;
        }
        // A fresh result for each entry keeps one element's answer out of the next.
        ExpressionResult answer;
        ElementAt(i)->ProcessQuery(parser.m_rest, root, path, std::u16string(), answer);
        std::u16string answerText;
        answer.ToString(answerText, true);
        text += answerText + LineEnd;
    }
    // Set after the loop, so an exception from one element leaves no partial answer. An empty list
    // gives an empty string.
    result.SetString(text);
}

void SortedListEvaluatorBase::IdQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                                      ExpressionResult& result)
{
    if (parser.m_delimiter == u'(')
        parser.Fail(u"Invalid characters following entry id");
    if (parser.m_delimiter == u'.' && !IsForwardable(parser.m_rest))
        parser.Fail(u"Characters following '.' do not resemble an expression");
    DWORD id = 0;
    if (!ReadEntryId(parser.m_verb, id))
        parser.Fail(u"Invalid entry id, must be non-zero and numeric");
    const DWORD index = IndexOf(id);
    // Listed entries are tried first, then the pending one, which can thus be addressed by id
    // before its commit. Zero was refused above, so the 0 that PendingId returns when nothing is
    // pending cannot match.
    Evaluator* element = index != DuDarNotFound ? ElementAt(index) : PendingId() == id ? PendingElement() : nullptr;
    if (element == nullptr)
        parser.Fail(u"This list does not contain an entry with the specified id");
    const std::u16string path = EntryPath(memberPath, id);
    if (parser.m_delimiter == 0)
        SetNodeReference(result, path);
    else
        element->ProcessQuery(parser.m_rest, root, path, std::u16string(), result);
}

void SortedListEvaluatorBase::MatchQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                                         ExpressionResult& result)
{
    if (parser.m_test.empty())
        parser.Fail(u"Sequence '' could not be interpreted");
    // Blanks after the bracket count as no query, so "(test) " still returns a reference.
    const bool forwards = !Trim(parser.m_rest).empty();
    std::u16string query;
    if (forwards) {
        // Tests the untrimmed rest: "(test).Name" forwards "Name", but a blank before the dot is
        // refused.
        if (parser.m_rest.front() != u'.')
            parser.Fail(u"Invalid characters following closing bracket");
        query = parser.m_rest.substr(1);
        if (!IsForwardable(query))
            parser.Fail(u"Characters following ').' do not resemble an expression");
    }
    // The search runs after the syntax checks and yields an index into the listed entries, so the
    // first match in sort order wins and the pending entry is not considered.
    const DWORD index = FindMatch(parser.m_test, root);
    if (index == DuDarNotFound)
        parser.Fail(u"No match found for '" + parser.m_test + u"'");
    const std::u16string path = EntryPath(memberPath, EntryIdAt(index));
    // The element gets an empty indent, as in the other forwarding handlers; WriteBackQuery is the
    // one that passes the caller's indent on.
    if (forwards)
        ElementAt(index)->ProcessQuery(query, root, path, std::u16string(), result);
    else
        SetNodeReference(result, path);
}
