// The scroll bars of plain windows (dialogs and registered classes) with WS_VSCROLL or WS_HSCROLL.
#pragma once

#include "window/window_object.h"

#include <QSize>

namespace platform::window {

// The width of the shown vertical bar and the height of the shown horizontal one, which the client area
// leaves out.
QSize ScrollBarSpace(WindowObject& window);

} // namespace platform::window
