#include "PageSession.h"

#include "ssh2/tallowin/model/SettingsRoot.h"
#include "ssh2/tallowin/pages/MessageHooks.h"
#include "ssh2/tallowin/pages/PageWindows.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <gtest/gtest.h>

namespace pagetest {
namespace {

constexpr UINT kStepMessage = WM_APP + 78;

struct Script {
    std::vector<Step> steps;
    std::size_t next = 0;
};
Script* g_script = nullptr;

LRESULT CALLBACK StepHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && message && message->hwnd == nullptr && message->message == kStepMessage &&
        g_script && g_script->next < g_script->steps.size()) {
        HWND main = AcceleratorTarget();
        auto* window = main ? reinterpret_cast<RootWindow*>(GetWindowLongPtrA(main, DWLP_USER)) : nullptr;
        Step step = g_script->steps[g_script->next++];
        const bool more = g_script->next < g_script->steps.size();
        if (window)
            step(*window);
        else
            ADD_FAILURE() << "no main window when step " << g_script->next << " ran";
        if (more && g_script)
            PostMessageA(nullptr, kStepMessage, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

std::vector<platform::MessageBoxRequest> WithPages(Evaluator& top, std::vector<Step> steps)
{
    std::vector<platform::MessageBoxRequest> boxes;
    platform::MessageBoxResponder previous =
        platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
            boxes.push_back(request);
            return request.defaultButton;
        });
    steps.push_back([](RootWindow& window) { SendMessageA(window.m_window, WM_COMMAND, IDCANCEL, 0); });
    Script script{std::move(steps)};
    g_script = &script;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, StepHook, nullptr, GetCurrentThreadId());
    PostMessageA(nullptr, kStepMessage, 0, 0);
    {
        PageWindowsInstalled pages;
        RootWindow root(top);
        root.ResetWindowState();
        INT x = 0, y = 0, width = 900, height = 700;
        EXPECT_FALSE(root.RunModal(nullptr, nullptr, AnsiText("Pellmar Settings"), x, y, width, height,
                                   GetModuleHandleA(nullptr)));
    }
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(script.next, script.steps.size());
    g_script = nullptr;
    MSG left{};
    while (PeekMessageA(&left, nullptr, kStepMessage, kStepMessage, PM_REMOVE)) {
    }
    platform::SetMessageBoxResponder(previous);
    return boxes;
}

void WithEditor(std::vector<Step> steps)
{
    SettingsRoot tree;
    tree.SetDefaults(true);
    WithPages(tree, std::move(steps));
}

void Pump()
{
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

RECT RectIn(HWND window, HWND parent)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string TextOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

} // namespace pagetest
