// Where the dialog manager's keys move the focus: the tab order, the groups that the arrow keys go
// round, and the control a mnemonic names.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::window {

// The next (or previous) tab stop after `from` in the dialog's order, as GetNextDlgTabItem walks it:
// the children in creation order, into containers (WS_EX_CONTROLPARENT) and out at their end, round the
// dialog. `from` itself when it is the only one; null when there is none.
HWND NextTabStop(HWND dialog, HWND from, bool backwards);
// The siblings of the control's group, in order: a group runs from a control with WS_GROUP (or the first
// child) to the one before the next such control.
std::vector<HWND> GroupOf(HWND control);
// The next (or previous) enabled, visible control of `from`'s group, round the group, as
// GetNextDlgGroupItem finds it; `from` when there is no other.
HWND NextGroupItem(HWND from, bool backwards);
// The control that Tab moves on from: a combo box for its edit, else the focus itself.
HWND TabbedControl(HWND focus);
// Focuses the control and selects all of an edit's text, as the dialog manager does.
void FocusControl(HWND control);
// WM_NEXTDLGCTL: with LOWORD(byHandle) set the focus goes to the window `target`, else to the next
// (target 0) or previous tab stop beside the focus.
void MoveDialogFocus(HWND dialog, WPARAM target, LPARAM byHandle);
// A mnemonic typed: the first enabled, visible control after the focus whose text marks `key` with "&"
// (case ignored). A button is focused and clicked, a static label or group box hands the focus to the
// tab stop after it, any other control takes the focus. False when no control has that mnemonic.
bool PressMnemonic(HWND dialog, char key);

} // namespace platform::window
