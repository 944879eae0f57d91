// The read-only multi-line edit control (ES_MULTILINE, ES_READONLY, no ES_AUTOHSCROLL) over a plain
// text edit whose lines break at its edge, beside the line edit of control_edit.cpp (EM_SETREADONLY
// may make it editable later); and the dialog keys of every multi-line edit.
#pragma once

#include "window/window_object.h"

#include <string>

class QPlainTextEdit;

namespace platform::window {

// The widget of a read-only multi-line edit without ES_AUTOHSCROLL: its lines broken at the right edge (at
// spaces, else anywhere), scroll bars as WS_VSCROLL and WS_HSCROLL ask, a frame with WS_BORDER or
// WS_EX_CLIENTEDGE.
QWidget* CreateEditBox(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent);

// The text with its line breaks as "\r\n", as the control's messages give and take it.
std::string EditBoxText(const QPlainTextEdit& box);
void SetEditBoxText(QPlainTextEdit& box, const std::string& text);

// The edit messages of a multi-line edit; positions count UTF-16 units with two for a line break.
LRESULT EditBoxMessage(HWND handle, QPlainTextEdit& box, UINT message, WPARAM wParam, LPARAM lParam);

// Whether ES_NUMBER keeps the character out (read at each character, so a style set later counts).
bool RefusedByNumberStyle(HWND handle, WPARAM character);

// Whether the edit is a dialog's control.
bool EditInDialog(HWND handle);
// In a dialog a multi-line edit takes every key and hands Tab and Escape back: Tab moves on to the
// next control, Escape closes the dialog; Enter presses the default button unless ES_WANTRETURN.
// Whether the key was the dialog's.
bool MultiLineDialogKey(HWND handle, WPARAM key);

} // namespace platform::window
