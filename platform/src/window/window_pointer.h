// The pointer between the widgets' mouse events and the windows' mouse messages: the capture, leave
// tracking, WM_SETCURSOR, the cursor shown over a window, and the tool tips that watch a window's mouse
// messages.
#pragma once

#include "window/window_object.h"

namespace platform::window {

// Called by the event bridge for each mouse event of a window before its message is sent, with the
// point in the window's client coordinates and the answer to WM_NCHITTEST there. Notes the window
// under the pointer, posts WM_MOUSELEAVE to a tracked window the pointer left, sends WM_SETCURSOR and
// relays the message to watching tool tips. Answers the window the message goes to: the capture
// window (the point mapped to it) or this one.
HWND RouteMouseMessage(HWND window, UINT message, WPARAM keys, POINT& at, LRESULT hit);

// The answer to WM_NCHITTEST at the screen point, from the window and then, while the answer is
// HTTRANSPARENT, from its parents; `answering` is the window that gave it. A transparent top-level
// window counts as client area.
LRESULT HitTest(HWND window, POINT screen, HWND& answering);
// Sizes a top-level window with a sizing border by its bottom-right corner, from a press at `start`
// (screen coordinates), until the left button goes up; returns then.
void DragSizingBorder(HWND window, POINT start);

// The capture window, or null when none has it (or it has gone).
HWND CaptureWindow();
// The window the pointer was last over, or null.
HWND PointerWindow();

// The tool tip gets TTM_RELAYEVENT with each mouse message routed to the tool window.
void WatchMouseOf(HWND tool, HWND toolTip);
void StopWatchingMouse(HWND toolTip);

// The default WM_SETCURSOR handling of a window: its parent first, then its widget's own cursor.
LRESULT DefaultSetCursor(WindowObject& window, WPARAM wParam, LPARAM lParam);

} // namespace platform::window
