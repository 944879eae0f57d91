// The evaluator operations of a list that are not its language: names, defaults and the page
// operations, which keep state only until the window layer supplies the list page.
#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"

std::u16string SortedListEvaluatorBase::TypeName() const
{
    return u"sorted list";
}

std::u16string SortedListEvaluatorBase::Summary() const
{
    const DWORD count = EntryCount();
    return count == 1 ? u"1 entry" : DecimalText(count) + u" entries";
}

void SortedListEvaluatorBase::SetDefaults(bool)
{
    ResetToDefaults();
}

bool SortedListEvaluatorBase::IsDefault() const
{
    if (!m_hasDefaultEntry)
        return EntryCount() == 0;
    return EntryCount() == 1 && ElementAt(0)->IsDefault();
}

void SortedListEvaluatorBase::CreatePage(HWND, RootEvaluator* root, const cpstring& title, const cpstring& subtitle,
                                         INT, INT)
{
    m_root = root;
    m_title.assign(title);
    m_subtitle.assign(subtitle);
}

void SortedListEvaluatorBase::RefreshControls(INT mode)
{
    if (mode == 1 || mode == 2)
        ResetToDefaults();
}

// A list contributes no columns to the rows of an enclosing list.
void SortedListEvaluatorBase::CollectMemberColumns(ColumnTexts&, ColumnTexts&, const std::string&) {}
INT SortedListEvaluatorBase::GetWindowHeight() { return 1; }
void SortedListEvaluatorBase::Resize(INT, INT) {}
void SortedListEvaluatorBase::OnAccelerator(UINT) {}
void SortedListEvaluatorBase::OnEnterKey() {}
void SortedListEvaluatorBase::OnLoadDefaults() { RefreshControls(1); }
tagRECT* SortedListEvaluatorBase::GetWindowRect(tagRECT* rect) { return rect; }
void SortedListEvaluatorBase::EnableControls(bool) {}
void SortedListEvaluatorBase::UpdateControlStates() {}
void SortedListEvaluatorBase::OnWindowDestroyed() {}
