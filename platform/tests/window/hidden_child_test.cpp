// A child window made without WS_VISIBLE stays hidden when its parent is shown after it, as a hidden
// help box or warning does inside a dialog that is shown once its controls exist.
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(HiddenChild, StaysHiddenWhenItsParentIsShownLater)
{
    HWND parent = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND hidden = CreateWindowExA(0, "Static", "hidden", WS_CHILD, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    HWND shown =
        CreateWindowExA(0, "Static", "shown", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, parent, nullptr, nullptr, nullptr);
    ShowWindow(parent, SW_SHOW);
    window_test::Pump();
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_TRUE(IsWindowVisible(shown));
    ShowWindow(hidden, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(hidden));
    DestroyWindow(parent);
}

} // namespace
