// A script of steps run inside the main window's message loop: each step runs when the loop takes the
// step's turn, with the main window given; messages a step posts are handled before the next step.
// Shared by the page tests and the editor's tests.
#pragma once

#include "ssh2/tallowin/pages/RootWindow.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace steptest {

using Step = std::function<void(RootWindow& window)>;

// Runs `run` (which runs the main window's loop) with the steps taking their turns; the number of
// steps that ran comes back.
std::size_t RunWithSteps(std::vector<Step> steps, const std::function<void()>& run);

} // namespace steptest
