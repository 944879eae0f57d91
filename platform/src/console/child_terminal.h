// Handing the terminal to a child process that inherits the console, and taking it back.
#pragma once

namespace platform::console {

// Draws what is pending, gives the terminal back in its own modes and stops reading it; the
// process layer calls this before a child that inherits the console starts.
void SuspendTerminal();
// Takes the terminal again and redraws everything; called once that child has ended.
void ResumeTerminal();
// Whether the terminal is handed to a child (the key reader then leaves it alone).
bool TerminalSuspended();

} // namespace platform::console
