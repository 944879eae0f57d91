// The console's side of GetStdHandle: a standard descriptor that is a terminal is the console.
#pragma once

#include <windows.h>

namespace platform::console {

// A console handle for descriptor 0 (the input queue), 1 or 2 (the start-up screen buffer), with the
// terminal attached; null when the descriptor is no terminal (descriptor 2 also when 1 is none).
HANDLE MakeConsoleStdHandle(int fd);

} // namespace platform::console
