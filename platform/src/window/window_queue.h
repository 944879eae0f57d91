// The message queue of the user-interface thread.
#pragma once

#include <windows.h>

namespace platform::window {

// Appends a message; a message posted from another thread wakes the waiting loop. Returns the
// message's time stamp, unique per message.
DWORD PostToQueue(const MSG& message);
// Puts a message in front of the queue (the characters TranslateMessage makes).
void PostToQueueFront(const MSG& message);
// Drops the queued messages and timers of a window that is going away.
void ForgetWindowMessages(HWND window);
// The key states as of the last keyboard message removed from the queue.
void NoteKeyMessage(const MSG& message);

} // namespace platform::window
