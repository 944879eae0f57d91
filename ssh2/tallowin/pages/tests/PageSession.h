// Runs the editor's main window over an evaluator tree, as the program does, with its message boxes
// captured and answered and a script of steps run inside the window's message loop; the window is
// cancelled after the last step. Each step runs when the loop takes the step's turn; messages a step
// posts are handled before the next step.
#pragma once

#include "ssh2/tallowin/pages/RootWindow.h"
#include "testsupport/editor/StepScript.h"

#include <message_box_responder.h>

#include <functional>
#include <string>
#include <vector>

namespace pagetest {

using Step = steptest::Step;

// Runs the main window over the tree with the page framework installed, then Cancel; checks that
// every step ran. The boxes shown come back.
std::vector<platform::MessageBoxRequest> WithPages(Evaluator& top, std::vector<Step> steps);
// The same over a fresh settings tree with its defaults.
void WithEditor(std::vector<Step> steps);

// Handles every message waiting in the thread's queue.
void Pump();

// A window's rectangle in the client coordinates of another window.
RECT RectIn(HWND window, HWND parent);
// A window's text (up to 255 bytes).
std::string TextOf(HWND window);

} // namespace pagetest
