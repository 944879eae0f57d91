// Message boxes of a program on the terminal.
#pragma once

namespace platform::console {

// Installs the backend that steps out of the console's screen, prints the box to standard error and,
// when the console reads a terminal, waits for Enter.
void InstallConsoleMessageBox();

} // namespace platform::console
