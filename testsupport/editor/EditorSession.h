// Runs the settings editor as the program does, with its message boxes captured and answered and a
// script of steps run inside the main window's message loop. Each step runs when the loop takes the
// step's turn; messages a step posts are handled before the next step.
#pragma once

#include "ssh2/tallowin/pages/RootWindow.h"
#include "testsupport/editor/StepScript.h"

#include <message_box_responder.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace editortest {

using Step = steptest::Step;

struct Outcome {
    int exitCode = -1;
    std::vector<platform::MessageBoxRequest> boxes;
    int stepsRun = 0;
};

// Runs SettingsEditorMain with the arguments after the program name; every step in order, the main
// window given; each message box is recorded and answered with its default button.
Outcome RunEditor(const std::vector<std::string>& arguments, std::vector<Step> steps = {});

// Runs the editor on a new default file with the steps, then Cancel; checks that every step ran and
// that the exit code is 1.
void WithEditor(std::vector<Step> steps);


} // namespace editortest
