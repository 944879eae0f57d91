// Lines typed at the Query tab's console of a running main window, and the console's answers.
#pragma once

#include "ssh2/tallowin/pages/RootWindow.h"

#include <string>

namespace consoletest {

// The console output's whole text as the control holds it, its line breaks as "\r\n".
std::string ConsoleText(const RootWindow& window);
// The console output's whole text, its line breaks as "\n".
std::string OutputText(const RootWindow& window);
// Sends a key press to the window.
void PressKey(HWND window, WPARAM key);
// Types the line at the console input and presses Enter.
void EnterLine(RootWindow& window, const std::string& line);
// Types the line at the console input and presses Enter. The answer comes back: what the console
// printed after the line's echo, each line ended by "\n" but the last; "" for an instruction that ran.
std::string TypeLine(RootWindow& window, const std::string& line);

} // namespace consoletest
