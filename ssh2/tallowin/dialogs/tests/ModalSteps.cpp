/*
 * Runs a list of steps one at a time inside whatever message loop the thread enters next. The
 * constructor installs the hook and posts one thread message; Hook runs one step for it and then
 * posts the next, so messages posted by a step get their turn in between. The static hook finds
 * its object through g_running, so only one ModalSteps may exist at a time.
 */
#include "ModalSteps.h"

#include <string>

namespace dialogtest {
namespace {

constexpr UINT kStepMessage = WM_APP + 41;
ModalSteps* g_running = nullptr;

} // namespace

ModalSteps::ModalSteps(std::vector<Step> steps) : m_steps(std::move(steps))
{
    g_running = this;
    m_hook = SetWindowsHookExA(WH_GETMESSAGE, Hook, nullptr, GetCurrentThreadId());
    if (!m_steps.empty())
        PostMessageA(nullptr, kStepMessage, 0, 0);
}

ModalSteps::~ModalSteps()
{
    UnhookWindowsHookEx(m_hook);
    g_running = nullptr;
    MSG left{};
    // A step message still queued after an early end would otherwise trigger the hook of a later
    // script.
    while (PeekMessageA(&left, nullptr, kStepMessage, kStepMessage, PM_REMOVE)) {
    }
}

LRESULT CALLBACK ModalSteps::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    ModalSteps* steps = g_running;
    // Only a removed message counts: a peek with PM_NOREMOVE shows the same message again later,
    // which would run two steps for one post.
    if (code >= 0 && wParam == PM_REMOVE && message && !message->hwnd && message->message == kStepMessage && steps &&
        steps->m_next < steps->m_steps.size()) {
        // The index moves on before the call, so a step that ends the dialog is already counted by
        // StepsRun.
        const Step step = steps->m_steps[steps->m_next++];
        step();
        if (steps->m_next < steps->m_steps.size())
            PostMessageA(nullptr, kStepMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void TypeText(HWND window, const char* text)
{
    // The cast to BYTE keeps characters above 127 from being sign-extended into a huge WPARAM.
    for (; *text; ++text)
        SendMessageA(window, WM_CHAR, static_cast<BYTE>(*text), 1);
}

std::string WindowText(HWND window)
{
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace dialogtest
