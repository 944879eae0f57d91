/*
 * Drives the modal main window from a script of steps. WithPages installs a responder that records
 * each message box and answers with its default button, appends a Cancel step, and runs RunModal
 * under RunWithSteps, expecting false. WithEditor does the same over a settings tree it owns for
 * the length of the run.
 */
#include "PageSession.h"

#include "ssh2/tallowin/model/SettingsRoot.h"
#include "ssh2/tallowin/pages/PageWindows.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <gtest/gtest.h>

namespace pagetest {

std::vector<platform::MessageBoxRequest> WithPages(Evaluator& top, std::vector<Step> steps)
{
    std::vector<platform::MessageBoxRequest> boxes;
    platform::MessageBoxResponder previous =
        platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
            boxes.push_back(request);
            return request.defaultButton;
        });
    steps.push_back([](RootWindow& window) { SendMessageA(window.m_window, WM_COMMAND, IDCANCEL, 0); });
    // Counted after Cancel is added and before the vector is moved from.
    const std::size_t count = steps.size();
    const std::size_t ran = steptest::RunWithSteps(std::move(steps), [&top] {
        PageWindowsInstalled pages;
        RootWindow root(top);
        root.ResetWindowState();
        INT x = 0, y = 0, width = 900, height = 700;
        EXPECT_FALSE(root.RunModal(nullptr, nullptr, AnsiText("Pellmar Settings"), x, y, width, height,
                                   GetModuleHandleA(nullptr)));
    });
    EXPECT_EQ(ran, count);
    // The responder captures boxes by reference, so it must be replaced before this function
    // returns.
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
    // A RECT is mapped as two points, its top left and bottom right corners.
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
