/*
 * Acts from inside a message loop that the caller's function runs: a hook on the current thread
 * recognises a private thread message and runs one step for it. RunWithSteps posts the first
 * message and StepHook each following one. The callback finds its script through g_script, so one
 * script can be active at a time.
 */
#include "testsupport/editor/StepScript.h"

#include "ssh2/tallowin/pages/MessageHooks.h"

#include <gtest/gtest.h>

namespace steptest {
namespace {

constexpr UINT kStepMessage = WM_APP + 77;

struct Script {
    std::vector<Step> steps;
    std::size_t next = 0;
};
Script* g_script = nullptr;

LRESULT CALLBACK StepHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    // Only a removed message counts; a peek that leaves it queued would otherwise use up a second
    // step.
    if (code >= 0 && wParam == PM_REMOVE && message && message->hwnd == nullptr && message->message == kStepMessage &&
        g_script && g_script->next < g_script->steps.size()) {
        HWND main = AcceleratorTarget();
        auto* window = main ? reinterpret_cast<RootWindow*>(GetWindowLongPtrA(main, DWLP_USER)) : nullptr;
        // Advancing first means a step without a main window still counts as run, besides
        // reporting a failure.
        Step step = g_script->steps[g_script->next++];
        const bool more = g_script->next < g_script->steps.size();
        if (window)
            step(*window);
        else
            ADD_FAILURE() << "no main window when step " << g_script->next << " ran";
        // Posted after the step, so the next turn queues behind the step's own posted messages.
        if (more && g_script)
            PostMessageA(nullptr, kStepMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The script's hook, installed while it lives, also when the run ends with an exception.
class ScriptHook {
public:
    explicit ScriptHook(Script& script)
    {
        g_script = &script;
        m_hook = SetWindowsHookExA(WH_GETMESSAGE, StepHook, nullptr, GetCurrentThreadId());
    }
    ~ScriptHook()
    {
        UnhookWindowsHookEx(m_hook);
        g_script = nullptr;
        // A step message left in the queue (the window ended early) is dropped.
        MSG left{};
        while (PeekMessageA(&left, nullptr, kStepMessage, kStepMessage, PM_REMOVE)) {
        }
    }
    ScriptHook(const ScriptHook&) = delete;
    ScriptHook& operator=(const ScriptHook&) = delete;

private:
    HHOOK m_hook = nullptr;
};

} // namespace

std::size_t RunWithSteps(std::vector<Step> steps, const std::function<void()>& run)
{
    Script script{std::move(steps)};
    {
        ScriptHook hook(script);
        if (!script.steps.empty())
            PostMessageA(nullptr, kStepMessage, 0, 0);
        run();
    }
    return script.next;
}

} // namespace steptest
