// The list page of a sorted list: a child dialog with a report-style list view (one row per entry,
// one column per member of the element, striped, sortable by a column-header click) and the push
// buttons "Add", "Remove" and "Edit". Every action is ignored while the window that shows the page
// is disabled, as it is while one of its entry editors is open. Window failures raise
// CryptoPP::OS_Error; the page's own refusals are EvaluationErr, which the page procedure shows in a
// message box instead of letting them end the program.
#pragma once

#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"

#include <windows.h>

class RootWindow;

namespace ListPage {

inline constexpr INT ListViewId = 1401;
inline constexpr INT ButtonId = 1001;

// The window that shows the list page (its m_root).
RootWindow& RootOf(const SortedListEvaluatorBase& list);
bool IsRootEnabled(const SortedListEvaluatorBase& list);

void CreatePage(SortedListEvaluatorBase& list, HTREEITEM parentItem, const cpstring& caption,
                const cpstring& path, HWND parentWindow, Evaluator* parent);
INT_PTR CALLBACK PageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Places the page (the framework's Show), updates the buttons and selects row 0 when none is selected.
void Show(SortedListEvaluatorBase& list);
INT Resize(SortedListEvaluatorBase& list);
void EnableControls(SortedListEvaluatorBase& list, bool enable);
// False while the root is disabled; otherwise "Remove" and "Edit" follow the selection, true.
bool UpdateControlStates(SortedListEvaluatorBase& list);
RECT* GetWindowRect(SortedListEvaluatorBase& list, RECT* rect);
// Deletes the entry of the selected row and its row; false when there is none or it cannot be read.
bool RemoveSelectedEntry(SortedListEvaluatorBase& list);
// After a confirmation: the list back to its defaults, the rows refilled, the root modified.
void OnLoadDefaults(SortedListEvaluatorBase& list);
// An open entry editor is cancelled: the edited element gets its values back.
void OnWindowDestroyed(SortedListEvaluatorBase& list);
void OnAccelerator(SortedListEvaluatorBase& list, UINT command);
void OnEnterKey(SortedListEvaluatorBase& list);
bool OnCommand(SortedListEvaluatorBase& list, WPARAM wParam, LPARAM lParam);
INT OnNotify(SortedListEvaluatorBase& list, HWND page, NMHDR& header);

} // namespace ListPage
