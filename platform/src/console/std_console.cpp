// Standard handles on the terminal.
#include "console/std_console.h"

#include "console/console_state.h"

namespace platform::console {

// Turns a descriptor on the terminal into a new console handle, holding the console lock while it
// makes one for the initial buffer.
HANDLE MakeConsoleStdHandle(int fd)
{
    if (!IsTerminal(fd) || (fd == 2 && !IsTerminal(1)) || !AttachTerminal())
        return nullptr;
    if (fd == 0)
        return NewInputHandle();
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    return NewOutputHandle(console.initial);
}

} // namespace platform::console
