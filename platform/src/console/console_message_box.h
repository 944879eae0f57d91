// Message boxes of a program on the terminal.
#pragma once

namespace platform::console {

// Installs the backend that draws the box over a full-screen console (and redraws what it covered
// when it closes), or steps out of the console's screen to print it, and, when the console reads a
// terminal, waits for Enter. Standard error gets the box's text when it is no terminal, or when
// the box is not drawn over the screen.
void InstallConsoleMessageBox();

} // namespace platform::console
