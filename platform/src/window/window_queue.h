// The message queue of the user-interface thread.
#pragma once

#include <windows.h>

namespace platform::window {

// Appends a message; a message posted from another thread wakes the waiting loop. Returns the
// message's time stamp, unique per message.
DWORD PostToQueue(const MSG& message);
// Appends a message of the keyboard or the mouse. As on Windows, the loops take the posted messages
// before the input, and a key goes to the window that has the focus when it is taken: what a key's
// handling posts (a focus move) comes before the keys typed after it, and those keys follow the focus.
DWORD PostInput(const MSG& message);
// Puts a message in front of the queue (the characters TranslateMessage makes).
void PostToQueueFront(const MSG& message);
// Drops the queued messages and timers of a window that is going away.
void ForgetWindowMessages(HWND window);
// The key states as of the last keyboard message removed from the queue.
void NoteKeyMessage(const MSG& message);

} // namespace platform::window
