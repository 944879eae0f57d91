// A child window moved to another parent: the tree, its position and visibility, and the refusals. The
// owner of a window made over a child window.
#include "window_test_support.h"

#include <win/window_parent.h>

#include <gtest/gtest.h>

namespace {

TEST(SetParent, MovesTheChildKeepingPositionAndVisibility)
{
    window_test::Recorder first, second;
    HWND stays = first.Child("Static", WS_CHILD | WS_VISIBLE, 1);
    HWND moved = first.Child("Edit", WS_CHILD | WS_VISIBLE, 2);
    HWND existing = second.Child("Button", WS_CHILD | WS_VISIBLE, 3);
    SetWindowPos(moved, nullptr, 12, 34, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(second.window, SW_SHOW);

    EXPECT_EQ(SetParent(moved, second.window), first.window);
    EXPECT_EQ(GetParent(moved), second.window);
    EXPECT_EQ(GetWindow(first.window, GW_CHILD), stays);
    EXPECT_EQ(GetWindow(stays, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(existing, GW_HWNDNEXT), moved);
    EXPECT_TRUE(IsChild(second.window, moved));
    EXPECT_TRUE(IsWindowVisible(moved));
    RECT rect{};
    GetWindowRect(moved, &rect);
    MapWindowPoints(nullptr, second.window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 12);
    EXPECT_EQ(rect.top, 34);
}

TEST(SetParent, RefusesTopLevelWindowsNullParentsAndCycles)
{
    window_test::Recorder first, second;
    HWND child = first.Child("Static", WS_CHILD, 1);
    HWND inner = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, child, nullptr, nullptr, nullptr);
    ASSERT_NE(inner, nullptr);
    const struct {
        HWND window;
        HWND parent;
    } refused[] = {
        {second.window, first.window},  // a top-level window
        {child, nullptr},               // the desktop
        {child, child},                 // itself
        {child, inner},                 // its own descendant
    };
    for (const auto& c : refused) {
        SetLastError(0);
        EXPECT_EQ(SetParent(c.window, c.parent), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(GetParent(child), first.window);
    EXPECT_EQ(GetParent(inner), child);
}

// A child owns no window: a window that is no child, made with a child as its parent, is owned by the
// child's top-level window, and goes with the child.
TEST(Owner, AWindowMadeOverAChildIsOwnedByItsTopLevelWindow)
{
    window_test::Recorder top;
    HWND child = top.Child("#32770", WS_CHILD | WS_VISIBLE, 1);
    HWND inner = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, child, nullptr, nullptr, nullptr);
    HWND owned = CreateWindowExA(0, "#32770", "owned", WS_POPUP | WS_CAPTION, 0, 0, 100, 80, inner, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(GetParent(owned), top.window);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top.window);
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrA(owned, GWLP_HWNDPARENT)), top.window);
    EXPECT_FALSE(IsChild(top.window, owned));
    DestroyWindow(child);
    EXPECT_FALSE(IsWindow(owned));
}

} // namespace
