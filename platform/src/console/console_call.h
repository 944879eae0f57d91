// The common frame of the console calls on an output handle: resolve, lock, act.
#pragma once

#include "console/console_state.h"
#include "kernel/fail.h"

namespace platform::console {

// Runs `action(console, buffer)` under the console lock; FALSE with ERROR_INVALID_HANDLE when the
// handle names no screen buffer. A call that changes cells or cursor calls Touched().
template <class Action>
BOOL OnBuffer(HANDLE handle, Action&& action)
{
    std::shared_ptr<ScreenBuffer> buffer = OutputBuffer(handle);
    if (!buffer)
        return FALSE;
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    return action(console, *buffer);
}

// With the console lock held: the buffer changed; shown again if it is the active one.
inline void Touched(Console& console, const ScreenBuffer& buffer)
{
    if (console.active.get() == &buffer)
        MarkChanged(console);
}

inline BOOL InvalidParameter() { return Fail(ERROR_INVALID_PARAMETER); }

} // namespace platform::console
