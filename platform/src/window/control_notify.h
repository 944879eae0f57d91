// How a control tells its parent: WM_COMMAND with the control's identifier and a notification code.
#pragma once

#include "window/window_object.h"

namespace platform::window {

void NotifyParent(const WindowObject& control, WORD code);
// The text a widget shows, from and to the window's ANSI text.
QString QtText(const std::string& ansi);
std::string AnsiText(const QString& text);

} // namespace platform::window
