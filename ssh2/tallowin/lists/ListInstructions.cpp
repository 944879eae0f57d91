// The instructions of a list: Clear, Erase, CreateNewWithId, New., NewCommit, NewClear, All.,
// <id>. and (<test>). An instruction forwarded to a listed entry is followed by the entry's
// re-examination; an entry that no longer fits is kept as the pending entry, or, while another
// entry is pending, has its change undone.
#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"

#include "DuDarLib/DuDarSortedList.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/InputParser.h"
#include "ssh2/tallowin/evaluator/TestExpression.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/evaluator/VerbTable.h"
#include "ssh2/tallowin/lists/ListEntryId.h"

#include <set>

namespace {

constexpr const char16_t* Context = u"SortedListEvaluator";
constexpr const char16_t* InvalidId = u"Invalid entry id, must be non-zero and numeric";
constexpr const char16_t* UnknownId = u"This list does not contain an entry with the specified id";

// The two blanks among the delimiters that ProcessInstruction gives to SplitVerb.
bool IsSpaceOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// A rest that can be handed on: not empty and not starting with white space.
bool IsForwardable(const std::u16string& rest)
{
    return !rest.empty() && !IsLanguageSpace(rest.front());
}

struct CommitRefusal {
    DWORD result;
    const char16_t* reason;
};

// The refusals that have a text of their own; other results get the general text in
// CommitRefusalText.
const CommitRefusal CommitRefusals[] = {
    {InsertEqualKey, u"The new entry would be equal in sort order to another already in the list"},
    {InsertDuplicateId, u"The new entry would have a non-unique id"},
};

const char16_t* CommitRefusalText(DWORD result)
{
    for (const CommitRefusal& refusal : CommitRefusals)
        if (refusal.result == result)
            return refusal.reason;
    return u"An unexpected error occured while inserting the new entry";
}

// Asked only about outcomes other than in place and moved. The texts start with a space because
// they continue the words "The entry with ID n".
const char16_t* ReexaminationCause(LONG result)
{
    switch (result) {
    case RepositionEqualKey:
        return u" conflicts in sort order with another entry after processing this instruction. ";
    case RepositionClash:
        return u" has non-unique content after processing this instruction. ";
    default:
        return u" led to an unexpected error when being repositioned in the list. ";
    }
}

} // namespace

// Splits off the verb at the first bracket, dot, space or tab and picks a handler. For 12.port 5
// the verb is 12, the delimiter a dot and the rest port 5. The handlers count on Fail not
// returning, and they check the syntax before they change anything.
void SortedListEvaluatorBase::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    using Handler = void (SortedListEvaluatorBase::*)(InputParser&, RootEvaluator&);
    static constexpr Verb<Handler> Verbs[] = {
        {u"SetDefaults", &SortedListEvaluatorBase::SetDefaultsInstruction},
        {u"Clear", &SortedListEvaluatorBase::ClearInstruction},
        {u"Erase", &SortedListEvaluatorBase::EraseInstruction},
        {u"CreateNewWithId", &SortedListEvaluatorBase::CreateNewWithIdInstruction},
        {u"New", &SortedListEvaluatorBase::NewInstruction},
        {u"NewCommit", &SortedListEvaluatorBase::NewCommitInstruction},
        {u"NewClear", &SortedListEvaluatorBase::NewClearInstruction},
        {u"All", &SortedListEvaluatorBase::AllInstruction},
    };
    InputParser parser(instruction, root, Context);
    parser.SplitVerb(u"(. \t");
    const std::u16string& verb = parser.m_verb;
    if (const Verb<Handler>* entry = FindVerb(Verbs, verb))
        (this->*entry->run)(parser, root);
    else if (!verb.empty() && verb.front() >= u'0' && verb.front() <= u'9')
        IdInstruction(parser, root);
    else if (verb.empty() && parser.m_delimiter == u'(')
        MatchInstruction(parser, root);
    else
        parser.Fail(u"Sequence '" + verb + u"' could not be interpreted");
}

void SortedListEvaluatorBase::SetDefaultsInstruction(InputParser& parser, RootEvaluator&)
{
    // Whatever the failure, the user gets the general text, since InsertContainerError has no row
    // in the table.
    if (ResetToDefaults() != InsertDone)
        parser.Fail(CommitRefusalText(InsertContainerError));
}

void SortedListEvaluatorBase::ClearInstruction(InputParser& parser, RootEvaluator&)
{
    // A delimiter of 0 means that nothing followed the verb.
    if (parser.m_delimiter != 0)
        parser.Fail(u"'Clear' takes no parameters");
    // The pending entry is not part of the list, so it has to be discarded separately.
    DeleteAll();
    DiscardNew();
}

void SortedListEvaluatorBase::NewInstruction(InputParser& parser, RootEvaluator& root)
{
    if (parser.m_delimiter != u'.')
        parser.Fail(u"Invalid separator character after 'New'");
    // The instruction goes straight to the new entry without re-examination. A conflict with a
    // listed entry is reported only by NewCommit.
    CreatedNew(parser).ProcessInstruction(parser.m_rest, root);
}

void SortedListEvaluatorBase::NewClearInstruction(InputParser& parser, RootEvaluator&)
{
    if (parser.m_delimiter != 0)
        parser.Fail(u"'NewClear' takes no parameters");
    DiscardNew();
}

// Takes either an id, which must exist, or a bracketed test, which may match no entry at all
// without being an error.
void SortedListEvaluatorBase::EraseInstruction(InputParser& parser, RootEvaluator& root)
{
    if (IsSpaceOrTab(parser.m_delimiter)) {
        DWORD id = 0;
        if (!ReadEntryId(parser.m_rest, id))
            parser.Fail(InvalidId);
        // The list is searched first and the pending entry second, so Erase with an id also
        // reaches an entry that was moved out to New.
        const DWORD index = IndexOf(id);
        if (index != DuDarNotFound)
            EraseEntry(index);
        else if (PendingId() == id)
            DiscardNew();
        else
            parser.Fail(UnknownId);
        return;
    }
    if (parser.m_delimiter != u'(' || parser.m_test.empty())
        parser.Fail(u"'Erase' requires either an id or a test expression");
    if (!Trim(parser.m_rest).empty())
        parser.Fail(u"Invalid characters following test expression");
    // After an erasure the next entry slides into index i, so i must not advance: with entry 2
    // gone, the former entry 3 is the one to test at 2. The pending entry is not tested. If a test
    // raises an error, the entries erased before it stay erased.
    for (DWORD i = 0; i < EntryCount();) {
        if (IsolatedEvaluator::EvaluateTest(*ElementAt(i), parser.m_test, root))
            EraseEntry(i);
        else
            ++i;
    }
}

void SortedListEvaluatorBase::CreateNewWithIdInstruction(InputParser& parser, RootEvaluator&)
{
    // Used both when nothing follows the verb and when only blanks do.
    constexpr const char16_t* IdRequired = u"CreateNewWithId requires an id to be specified";
    if (parser.m_delimiter == 0)
        parser.Fail(IdRequired);
    if (!IsSpaceOrTab(parser.m_delimiter))
        parser.Fail(u"Invalid separator character after 'CreateNewWithId'");
    // ReadEntryId skips leading blanks but refuses trailing ones, so both ends are trimmed first.
    const std::u16string rest = Trim(parser.m_rest);
    if (rest.empty())
        parser.Fail(IdRequired);
    DWORD id = 0;
    if (!ReadEntryId(rest, id))
        parser.Fail(u"Invalid new entry id, must be non-zero and numeric");
    switch (CreateNewWithId(id)) {
    case InsertDone:
        return;
    // No break is needed, because Fail does not return.
    case InsertDuplicateId:
        parser.Fail(u"New entry creation failed - the specified id is not unique");
    default:
        parser.Fail(u"Allocation failed");
    }
}

void SortedListEvaluatorBase::NewCommitInstruction(InputParser& parser, RootEvaluator&)
{
    if (parser.m_delimiter != 0)
        parser.Fail(u"'NewCommit' takes no parameters");
    const DWORD result = CommitNew();
    if (result != InsertDone)
        parser.Fail(CommitRefusalText(result));
}

// Walks the entries by index. An entry that moves to another place joins the processed set and the
// walk stays at its index, so that the entry now there is examined next (and one that was processed
// and pushed along by the move processes the instruction again); a processed entry met again is
// passed by.
void SortedListEvaluatorBase::AllInstruction(InputParser& parser, RootEvaluator& root)
{
    if (parser.m_delimiter != u'.')
        parser.Fail(u"Invalid separator character after 'All'");
    if (!IsForwardable(parser.m_rest))
        parser.Fail(u"Characters following 'All.' do not resemble an instruction");
    // Holds addresses, since an entry's index changes when entries move while its object stays the
    // same.
    std::set<const Evaluator*> processed;
    // With A, B, C, if A moves to the end the order is B, C, A: index 0 is now B, and A is passed
    // by when met again. If instead C moves to the front, the order is C, A, B, and index 2 holds
    // B, which runs the instruction a second time.
    for (DWORD i = 0; i < EntryCount();) {
        // Fetched before the instruction runs, because afterwards index i may hold another entry.
        const Evaluator* element = ElementAt(i);
        if (processed.count(element) != 0)
            ++i;
        else if (RunOnEntry(i, parser.m_rest, parser.Input(), root) == RepositionMoved)
            processed.insert(element);
        else
            ++i;
    }
}

void SortedListEvaluatorBase::IdInstruction(InputParser& parser, RootEvaluator& root)
{
    if (parser.m_delimiter != u'.')
        parser.Fail(u"Invalid characters following entry id");
    if (!IsForwardable(parser.m_rest))
        parser.Fail(u"Characters following '.' do not resemble an instruction");
    DWORD id = 0;
    if (!ReadEntryId(parser.m_verb, id))
        parser.Fail(InvalidId);
    const DWORD index = IndexOf(id);
    // Only a listed entry can lose its place, so only this branch goes through RunOnEntry; the
    // pending entry runs the instruction directly.
    if (index != DuDarNotFound)
        RunOnEntry(index, parser.m_rest, parser.m_rest, root);
    else if (PendingId() == id)
        PendingElement()->ProcessInstruction(parser.m_rest, root);
    else
        parser.Fail(UnknownId);
}

// Runs the instruction on the first entry in list order that passes the test, and on no other.
// Having no match is an error here, unlike in Erase.
void SortedListEvaluatorBase::MatchInstruction(InputParser& parser, RootEvaluator& root)
{
    if (parser.m_test.empty())
        parser.Fail(u"Sequence '' could not be interpreted");
    if (parser.m_rest.empty() || parser.m_rest.front() != u'.')
        parser.Fail(u"Invalid characters following closing bracket");
    // Drops the dot after the closing bracket.
    const std::u16string instruction = parser.m_rest.substr(1);
    if (!IsForwardable(instruction))
        parser.Fail(u"Characters following ').' do not resemble an instruction");
    const DWORD index = FindMatch(parser.m_test, root);
    if (index == DuDarNotFound)
        parser.Fail(u"No match found for '" + parser.m_test + u"'");
    RunOnEntry(index, instruction, instruction, root);
}

// Runs the instruction on one listed entry and raises an error if the entry no longer fits. The
// quoted text is used for that error message only.
LONG SortedListEvaluatorBase::RunOnEntry(DWORD index, const std::u16string& instruction,
                                         const std::u16string& quoted, RootEvaluator& root)
{
    // Read before the instruction, after which the entry may be at another index or out of the
    // list; the message names the id it had before.
    const DWORD id = EntryIdAt(index);
    return CheckAfterInstruction(quoted, id, ProcessOnEntry(index, instruction, root));
}

// Returns only for an entry that stayed or moved, which is why AllInstruction needs to tell just
// these two apart. Other outcomes end in an error, although the list has already been put in order
// by then.
LONG SortedListEvaluatorBase::CheckAfterInstruction(const std::u16string& quoted, DWORD id,
                                                    const EntryOutcome& outcome)
{
    if (outcome.reposition == RepositionInPlace || outcome.reposition == RepositionMoved)
        return outcome.reposition;
    const std::u16string fate =
        outcome.keptNewId == 0
            ? std::u16string(u"The entry was removed from the list and is now accessible through 'New'. The entry "
                             u"should be corrected and re-added with 'NewCommit'. If the state is saved or exported "
                             u"at this point, this entry will not be included in the saved or exported state.")
            : u"The change to the entry was undone, as 'New' holds the entry with ID " +
                  DecimalText(outcome.keptNewId) + u". Commit or clear 'New' before repeating the instruction.";
    RaiseEvaluationErr(u"SortedListEvaluator: Instruction '" + quoted + u"': The entry with ID " + DecimalText(id) +
                       ReexaminationCause(outcome.reposition) + fate);
}

// Tests the entries in list order and stops at the first match, so later entries are not
// evaluated. The pending entry is not considered.
DWORD SortedListEvaluatorBase::FindMatch(const std::u16string& test, RootEvaluator& root) const
{
    for (DWORD i = 0; i < EntryCount(); ++i)
        if (IsolatedEvaluator::EvaluateTest(*ElementAt(i), test, root))
            return i;
    return DuDarNotFound;
}

// Turns a null result of CreateNew into an error, so callers can use the reference without a
// check.
Evaluator& SortedListEvaluatorBase::CreatedNew(InputParser& parser)
{
    Evaluator* element = CreateNew();
    if (element == nullptr)
        parser.Fail(u"Allocation failed");
    return *element;
}
