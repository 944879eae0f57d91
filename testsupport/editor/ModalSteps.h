// Runs a test's steps inside a modal dialog's loop: a get-message hook takes a thread message of its
// own and runs the next step, so each step sees the open dialog and what the previous step's messages
// did to it. Header-only: the page tests use it too.
#pragma once

#include <windows.h>
#include <win/window_relations.h>

#include <functional>
#include <string>
#include <vector>

namespace dialogtest {

using Step = std::function<void()>;

class ModalSteps {
public:
    // The steps run once the loop that runs next (the dialog's) takes its first message.
    explicit ModalSteps(std::vector<Step> steps);
    ~ModalSteps();
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    std::size_t StepsRun() const { return m_next; }

private:
    static constexpr UINT StepMessage = WM_APP + 41;
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static ModalSteps*& Running()
    {
        static ModalSteps* running = nullptr;
        return running;
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    HHOOK m_hook = nullptr;
};

inline ModalSteps::ModalSteps(std::vector<Step> steps) : m_steps(std::move(steps))
{
    Running() = this;
    m_hook = SetWindowsHookExA(WH_GETMESSAGE, Hook, nullptr, GetCurrentThreadId());
    if (!m_steps.empty())
        PostMessageA(nullptr, StepMessage, 0, 0);
}

inline ModalSteps::~ModalSteps()
{
    UnhookWindowsHookEx(m_hook);
    Running() = nullptr;
    MSG left{};
    while (PeekMessageA(&left, nullptr, StepMessage, StepMessage, PM_REMOVE)) {
    }
}

inline LRESULT CALLBACK ModalSteps::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    ModalSteps* steps = Running();
    if (code >= 0 && wParam == PM_REMOVE && message && !message->hwnd && message->message == StepMessage && steps &&
        steps->m_next < steps->m_steps.size()) {
        const Step step = steps->m_steps[steps->m_next++];
        step();
        if (steps->m_next < steps->m_steps.size())
            PostMessageA(nullptr, StepMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Types the characters into the window as WM_CHAR messages.
inline void TypeText(HWND window, const char* text)
{
    for (; *text; ++text)
        SendMessageA(window, WM_CHAR, static_cast<BYTE>(*text), 1);
}

inline std::string WindowText(HWND window)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace dialogtest
