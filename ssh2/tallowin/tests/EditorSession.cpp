/*
 * Runs the settings editor inside the test process and drives it from its own message loop.
 * RunEditor posts a thread message, the hook catches it as the loop removes it, runs one step on
 * the main window and posts the message for the next. The script is shared through a global that
 * must be set before the hook goes in and cleared after it comes out. The remaining functions are
 * helpers for temporary files and for steps that work the console.
 */
#include "EditorSession.h"

#include "ssh2/tallowin/pages/MessageHooks.h"
#include "ssh2/tallowin/SettingsEditorMain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace editortest {
namespace {

constexpr UINT kStepMessage = WM_APP + 77;

struct Script {
    std::vector<Step> steps;
    std::size_t next = 0;
};
// A hook procedure gets no context argument, so the script reaches it this way; null outside
// RunEditor.
Script* g_script = nullptr;

LRESULT CALLBACK StepHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    // A message peeked without removal passes here too and would run its step twice, hence
    // PM_REMOVE.
    if (code >= 0 && wParam == PM_REMOVE && message && message->hwnd == nullptr && message->message == kStepMessage &&
        g_script && g_script->next < g_script->steps.size()) {
        HWND main = AcceleratorTarget();
        auto* window = main ? reinterpret_cast<RootWindow*>(GetWindowLongPtrA(main, DWLP_USER)) : nullptr;
        // Advanced before the call, so a step that closes the window still counts, and the first
        // step is reported as 1.
        Step step = g_script->steps[g_script->next++];
        const bool more = g_script->next < g_script->steps.size();
        if (window)
            step(*window);
        else
            ADD_FAILURE() << "no main window when step " << g_script->next << " ran";
        // Posted after the step returns, so messages the step itself posted are handled before the
        // next step.
        if (more && g_script)
            PostMessageA(nullptr, kStepMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::u16string WideOf(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

Outcome RunEditor(const std::vector<std::string>& arguments, std::vector<Step> steps)
{
    Outcome outcome;
    // Answers each box with its default button and records it; the lambda refers to the local
    // outcome, so the previous responder must be back before returning.
    platform::MessageBoxResponder previous =
        platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
            outcome.boxes.push_back(request);
            return request.defaultButton;
        });
    Script script{std::move(steps)};
    g_script = &script;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, StepHook, nullptr, GetCurrentThreadId());
    if (!script.steps.empty())
        PostMessageA(nullptr, kStepMessage, 0, 0);
    std::string line = "tallowin";
    // Quotes keep an argument with spaces whole; a quote inside one is not escaped.
    for (const std::string& argument : arguments)
        line += " \"" + argument + "\"";
    std::u16string wide = WideOf(line);
    outcome.exitCode = SettingsEditorMain(GetModuleHandleA(nullptr), wide.data());
    UnhookWindowsHookEx(hook);
    outcome.stepsRun = static_cast<int>(script.next);
    g_script = nullptr;
    // A step message left in the queue (the window ended early) is dropped with the queue's next turn.
    MSG left{};
    // The hook is already removed, so this runs no step; a leftover would trigger one in the next
    // RunEditor on this thread.
    while (PeekMessageA(&left, nullptr, kStepMessage, kStepMessage, PM_REMOVE)) {
    }
    platform::SetMessageBoxResponder(previous);
    return outcome;
}

void WithEditor(std::vector<Step> steps)
{
    TempDir dir;
    steps.push_back([](RootWindow& window) { SendMessageA(window.m_window, WM_COMMAND, IDCANCEL, 0); });
    // Counted before the move empties the vector, closing Cancel included: two steps given, three
    // expected.
    const std::size_t count = steps.size();
    const Outcome outcome = RunEditor({dir.File("editor.zmk").string(), "-createNew"}, std::move(steps));
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.stepsRun, static_cast<int>(count));
}

TempDir::TempDir()
{
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("tallowin-test-" + std::to_string(random()) + "-" +
                                                       std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    // The error code overload does not throw on a failed removal, which a destructor must not let
    // out.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ConsoleText(const RootWindow& window)
{
    // One extra character for the terminator: for "ok" the buffer is 3, the call returns 2 and the
    // resize cuts to that.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window.m_consoleOutput)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window.m_consoleOutput, text.data(), static_cast<int>(text.size()))));
    return text;
}

void PressKey(HWND window, WPARAM key)
{
    // Sent, not posted: the key is handled before this returns.
    SendMessageA(window, WM_KEYDOWN, key, 1);
}

void TypeConsoleLine(RootWindow& window, const std::string& line)
{
    SetWindowTextA(window.m_consoleInput, line.c_str());
    PressKey(window.m_consoleInput, VK_RETURN);
}

} // namespace editortest
