// A press of a push button reaches its window procedure, and a handler put in front of it, as
// BM_SETSTATE: TRUE when the mouse button or the space bar goes down, FALSE after the release, which
// still clicks the button.
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

WNDPROC g_previous = nullptr;
std::vector<WPARAM> g_states;

LRESULT CALLBACK RecordStates(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BM_SETSTATE)
        g_states.push_back(wParam);
    return CallWindowProcA(g_previous, window, message, wParam, lParam);
}

TEST(ButtonPress, ArrivesAsSetStateBeforeTheClick)
{
    window_test::Recorder parent;
    HWND button = parent.Child("Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 7, "Press", 80, 24);
    ShowWindow(parent.window, SW_SHOW);
    window_test::Pump();
    g_states.clear();
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordStates)));
    ASSERT_NE(g_previous, nullptr);

    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(g_states, (std::vector<WPARAM>{TRUE}));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(g_states, (std::vector<WPARAM>{TRUE, FALSE}));
    window_test::Pump();
    EXPECT_EQ(parent.CommandCodes(), (std::vector<WORD>{BN_CLICKED}));

    g_states.clear();
    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(g_states, (std::vector<WPARAM>{TRUE}));
    SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
}

} // namespace
