// How a control tells its parent: WM_COMMAND with the control's identifier and a notification code.
#pragma once

#include "window/window_object.h"

namespace platform::window {

void NotifyParent(const WindowObject& control, WORD code);
// WM_NOTIFY to the parent with the header filled in; the parent's answer, 0 without a parent.
LRESULT SendNotify(const WindowObject& control, UINT code, NMHDR& header);
// Copies the text into a caller's buffer of `capacity` bytes, cut to fit; the length copied.
int CopyAnsi(const QString& text, LPSTR buffer, int capacity);
// The text a widget shows, from and to the window's ANSI text.
QString QtText(const std::string& ansi);
std::string AnsiText(const QString& text);

} // namespace platform::window
