// What the layer's focus keeps beside the focus window: for each top-level window, the window in it
// that had the focus last, to which the focus returns when the window it went to goes.
#pragma once

#include <windows.h>

namespace platform::window {

// The top-level window that the window belongs to (itself when it is one).
HWND TopLevelOf(HWND window);
// The window in the top-level window that had the focus last, the top-level window itself when none
// of its windows had it or that one is gone.
HWND LastFocusIn(HWND topLevel);
// A top-level window that held the focus has gone: the focus goes back into its owner, to the window
// that had it there last, as Windows' activation of the owner gives it back.
void ReturnFocusToOwner(HWND owner);

// The toolkit's own window (a message box) that held the keyboard has gone: the focus window's top-level
// window is active again and its widget has the keyboard, as Windows activates the owner again.
void GiveKeyboardBackToFocus();

} // namespace platform::window
