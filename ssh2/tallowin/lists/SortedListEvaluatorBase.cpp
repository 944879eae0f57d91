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

void SortedListEvaluatorBase::ResetWindowState()
{
    Evaluator::ResetWindowState();
    m_editorMode = EditorMode::None;
    m_editedIndex = 0;
    m_addButton = m_removeButton = m_editButton = m_listView = nullptr;
    m_editedRow = -1;
    m_lastColumnClick = NMHEADERA{};
}

void SortedListEvaluatorBase::RefreshControls(INT mode)
{
    if (mode == 1 || mode == 2)
        ResetToDefaults();
    Evaluator::RefreshControls(mode);
}

