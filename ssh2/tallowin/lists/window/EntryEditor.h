// The entry editor of a list page: a modeless entry editor window (a RootWindow in its entry-editor
// mode, owned by the list page) that shows one element's member page. Add edits the pending element,
// Edit the element of the selected row; both edit in place, with a backup that Cancel copies back.
// OK checks the element and sorts it into the list, or refuses with a balloon at the editor's OK
// button and leaves the editor open. While the editor is open the window that shows the list is
// disabled. One editor per list.
#pragma once

#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"

#include <windows.h>

namespace EntryEditor {

// Always true.
bool OpenAddEditor(SortedListEvaluatorBase& list);
// False when no row is selected or its entry cannot be found.
bool OpenEditEditor(SortedListEvaluatorBase& list);
// False when refused (the editor stays open), true when the editor closed. An entry that cannot be
// put back after repositioning closes the editor as Cancel does and raises EvaluationErr.
bool CommitEditor(SortedListEvaluatorBase& list);
// Always true.
bool CancelEditor(SortedListEvaluatorBase& list);
// IDOK or IDCANCEL when the command comes from the open editor's OK or Cancel (its button, or the
// command the editor window forwards), else 0.
INT EditorButtonOf(const SortedListEvaluatorBase& list, WORD command, HWND control);

} // namespace EntryEditor
