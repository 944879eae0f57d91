// The multi-line edit control (ES_MULTILINE) over a plain text edit, beside the single-line one of
// control_edit.cpp.
#pragma once

#include "window/window_object.h"

#include <string>

class QPlainTextEdit;

namespace platform::window {

// A multi-line edit's widget: its lines broken at the right edge (at spaces, else anywhere) unless
// ES_AUTOHSCROLL, scroll bars as WS_VSCROLL and WS_HSCROLL ask, a frame with WS_BORDER or
// WS_EX_CLIENTEDGE.
QWidget* CreateEditBox(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent);

// The text with its line breaks as "\r\n", as the control's messages give and take it.
std::string EditBoxText(const QPlainTextEdit& box);
void SetEditBoxText(QPlainTextEdit& box, const std::string& text);

// The edit messages of a multi-line edit; positions count UTF-16 units with two for a line break.
LRESULT EditBoxMessage(HWND handle, QPlainTextEdit& box, UINT message, WPARAM wParam, LPARAM lParam);

// Whether ES_NUMBER keeps the character out (read at each character, so a style set later counts).
bool RefusedByNumberStyle(HWND handle, WPARAM character);

} // namespace platform::window
