/*
 * Runs the editor's main function on the calling thread, with a responder recording its message
 * boxes while the step script acts inside its loop. WithEditor adds a closing step to RunEditor
 * and checks the result.
 */
#include "testsupport/editor/EditorSession.h"

#include "ssh2/tallowin/SettingsEditorMain.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>


namespace editortest {
namespace {

std::u16string WideOf(const std::string& text)
{
    // Widens char by char without decoding, so it suits ASCII arguments.
    return std::u16string(text.begin(), text.end());
}

} // namespace

Outcome RunEditor(const std::vector<std::string>& arguments, std::vector<Step> steps)
{
    Outcome outcome;
    platform::MessageBoxResponder previous =
        platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
            outcome.boxes.push_back(request);
            return request.defaultButton;
        });
    std::string line = "tallowin";
    for (const std::string& argument : arguments)
        line += " \"" + argument + "\"";
    std::u16string wide = WideOf(line);
    outcome.stepsRun = static_cast<int>(steptest::RunWithSteps(std::move(steps), [&] {
        outcome.exitCode = SettingsEditorMain(GetModuleHandleA(nullptr), wide.data());
    }));
    // The responder holds a reference to the local outcome, so it must be replaced before
    // returning.
    platform::SetMessageBoxResponder(previous);
    return outcome;
}

void WithEditor(std::vector<Step> steps)
{
    testsupport::TempDir dir;
    steps.push_back([](RootWindow& window) { SendMessageA(window.m_window, WM_COMMAND, IDCANCEL, 0); });
    // Counted before the move empties the vector, Cancel included: two given steps make 3.
    const std::size_t count = steps.size();
    const Outcome outcome = RunEditor({dir.File("editor.zmk"), "-createNew"}, std::move(steps));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.stepsRun, static_cast<int>(count));
}

} // namespace editortest
