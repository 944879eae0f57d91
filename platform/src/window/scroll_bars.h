// The scroll bars of plain windows (dialogs and registered classes) with WS_VSCROLL or WS_HSCROLL, and
// the bars of the controls over a scroll area (trees, lists, rich edits).
#pragma once

#include "window/window_object.h"

#include <QAbstractScrollArea>
#include <QSize>

namespace platform::window {

// The width of the shown vertical bar and the height of the shown horizontal one, which the client area
// leaves out.
QSize ScrollBarSpace(WindowObject& window);

// ShowScrollBar of a control over a scroll area: a shown bar stays, disabled while there is nothing to
// scroll; the window's style follows.
void ShowControlBar(WindowObject& window, QAbstractScrollArea& area, int kind, bool show);

} // namespace platform::window
