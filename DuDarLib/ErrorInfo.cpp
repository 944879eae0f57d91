/*
 * Collects message texts in three lists and joins them into one string on request. The object's
 * af_ is the shared gate: Add copies a failure of the text or the list into it, and afterwards
 * adding and formatting do nothing until Clear. Join and Format build through the same helpers,
 * which carry the first allocation failure along and discard a partly built result.
 */
#include "DuDarLib/ErrorInfo.h"

namespace {

// Appends text to out unless an earlier append failed; records a failure in failed.
void AppendTo(DuDarString& out, const char* text, DWORD& failed)
{
    // Once an append has failed, out carries af_, and another append would fail its assertion.
    if (failed == 0)
        failed = out.append(text);
}

void AppendTo(DuDarString& out, const DuDarString& text, DWORD& failed)
{
    if (failed == 0)
        failed = out.append(text, 0, DuDarString::npos);
}

// Join's body: failed receives the first allocation failure.
void JoinInto(DuDarString& out, const ErrorInfo::TextList& list, const char* prefix, const char* separator,
              DWORD& failed)
{
    // With prefix "[Error] " and separator "; ", the entries a and b become "[Error] a; [Error]
    // b".
    for (DWORD i = 0; i < list.size(); ++i) {
        if (i != 0)
            AppendTo(out, separator, failed);
        AppendTo(out, prefix, failed);
        AppendTo(out, list[i], failed);
    }
}

} // namespace

void ErrorInfo::Clear()
{
    af_ = 0;
    const TextList none;
    for (TextList* list : {&infos, &warnings, &errors}) {
        // The marker must go first, since assign asserts that it is 0. Assigning an empty range
        // then deletes the elements.
        list->af_ = 0;
        list->assign(none.begin(), none.end());
    }
}

DWORD ErrorInfo::Add(const DuDarString& text, TextList& list)
{
    if (af_ != 0)
        return af_;
    if (text.af_ != 0)
        return af_ = text.af_;
    list.push_back(text);
    // Copying the list's marker makes the next Add return early instead of reaching push_back,
    // which asserts on a failed list.
    return af_ = list.af_;
}

DWORD ErrorInfo::AddError(const char* text, TextList& list)
{
    if (af_ != 0)
        return af_;
    return Add(DuDarString(text), list);
}

bool ErrorInfo::HasErrors() const { return af_ != 0 || errors.size() != 0; }

DuDarString ErrorInfo::Join(const TextList& list, const char* prefix, const char* separator)
{
    DuDarString out;
    if (af_ == 0) {
        DWORD failed = 0;
        JoinInto(out, list, prefix, separator, failed);
        KeepWholeOrNothing(out, failed);
    }
    return out;
}

DuDarString ErrorInfo::Format(const char* separator)
{
    DuDarString out;
    if (af_ == 0) {
        DWORD failed = 0;
        JoinInto(out, errors, "[Error] ", separator, failed);
        JoinInto(out, warnings, "[Warning] ", separator, failed);
        JoinInto(out, infos, "[Info] ", separator, failed);
        KeepWholeOrNothing(out, failed);
    }
    return out;
}

void ErrorInfo::KeepWholeOrNothing(DuDarString& out, DWORD failed)
{
    if (failed != 0) {
        af_ = failed;
        // Besides dropping the partial text, resize(0) clears out's own af_, so the caller gets a
        // usable empty string.
        out.resize(0);
    }
}
