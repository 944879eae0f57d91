// The frame of top-level windows: its size as the window system draws it, the tracking sizes that
// WM_GETMINMAXINFO gives, and WM_SIZE for the sizes and states the window system gives a window.
#pragma once

#include "window/window_object.h"

#include <QMargins>
#include <QSize>

namespace platform::window {

// The frame around a top-level window's client area: as the window manager draws it once the window
// is shown; before that, for a window with a caption, the frame of the last window shown with one.
// Empty for child windows and without a window manager.
QMargins FrameOf(const WindowObject& window);

// The client size of the window at this whole size (frame included), which is first kept within the
// tracking sizes that WM_GETMINMAXINFO gives a top-level window with a sizing border or an overlapped
// one (its widget takes them as its own, so that the window manager keeps to them too).
QSize ClientSizeOf(WindowObject& window, QSize whole);
// The window's client was just sized from a whole size: a window the window manager has not framed yet
// keeps that whole size when its frame comes out otherwise than FrameOf took it, the client giving way.
void NoteClientSized(WindowObject& window);

// WM_SIZE with the client size and how the window is shown (SIZE_MAXIMIZED, SIZE_MINIMIZED with an
// empty size, SIZE_RESTORED); what the window was told is kept.
void TellSize(WindowObject& window);

// Watches a top-level window for the window system's changes of its size and state: a size below the
// tracking minimum is put back to it, and a size or state the window was not told of is told with
// WM_SIZE.
void WatchWindowSystemSizes(WindowObject& window);

} // namespace platform::window
