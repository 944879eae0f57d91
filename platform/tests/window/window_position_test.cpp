// SetWindowPos and MoveWindow: WM_SIZE comes only when the size changes; a window made hidden hears its
// size once, when first shown.
#include "window_test_support.h"

#include <gtest/gtest.h>

namespace {

// A window procedure is a plain function with no object behind it, so the count is kept at
// namespace scope. The tests set it back to zero before the calls they measure.
int g_sizeCount = 0;

// Counts and then still hands the message to DefWindowProcA, so the window behaves like a default
// one. Messages sent while CreateWindowExA runs are counted too.
LRESULT CALLBACK CountSizes(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        ++g_sizeCount;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowPosition, SizeMessageOnlyForAChangedSize)
{
    window_test::Recorder parent;
    LPCSTR name = window_test::RegisteredClass("PositionTestCounter", CountSizes);
    ASSERT_NE(name, nullptr);
    HWND child = CreateWindowExA(0, name, "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, parent.window, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    struct Step {
        const char* name;
        int x, y, cx, cy;
        UINT flags;
        int sizes;  // WM_SIZE messages the step sends
    };
    // The order of the rows matters, because each one starts from the place and size the previous
    // one left. SWP_NOSIZE makes the fourth row ignore 10 by 10, so the size stays 120 by 50 and
    // the next row's 120 by 60 is a change. The sixth row brings the size to 0 by 0; -5 by -5 then
    // counts as that same empty size, so no message comes.
    const Step steps[] = {
        {"same size and place", 10, 10, 100, 50, SWP_NOZORDER, 0},
        {"moved, same size", 20, 30, 100, 50, SWP_NOZORDER, 0},
        {"new size", 20, 30, 120, 50, SWP_NOZORDER, 1},
        {"new size, told not to size", 20, 30, 10, 10, SWP_NOZORDER | SWP_NOSIZE, 0},
        {"new size, told not to move", 0, 0, 120, 60, SWP_NOZORDER | SWP_NOMOVE, 1},
        {"negative size as the current empty one", 20, 30, 0, 0, SWP_NOZORDER, 1},
        {"negative size again", 20, 30, -5, -5, SWP_NOZORDER, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        g_sizeCount = 0;
        EXPECT_TRUE(SetWindowPos(child, nullptr, step.x, step.y, step.cx, step.cy, step.flags));
        EXPECT_EQ(g_sizeCount, step.sizes);
    }
    // GetWindowRect answers in screen coordinates, so the corner is mapped back into the parent.
    // It is still 20, 30: the row with SWP_NOMOVE passed 0, 0 and that was ignored.
    RECT rect{};
    GetWindowRect(child, &rect);
    POINT origin{rect.left, rect.top};
    ScreenToClient(parent.window, &origin);
    EXPECT_EQ(origin.x, 20);
    EXPECT_EQ(origin.y, 30);

    // Of these three calls the middle one alone changes the size: the first repeats the empty size
    // left by the table, the last moves a 70 by 40 window.
    g_sizeCount = 0;
    MoveWindow(child, 20, 30, 0, 0, TRUE);
    MoveWindow(child, 5, 5, 70, 40, TRUE);
    MoveWindow(child, 6, 6, 70, 40, TRUE);
    EXPECT_EQ(g_sizeCount, 1);
    DestroyWindow(child);
}

TEST(WindowPosition, AWindowMadeHiddenHearsItsSizeWhenFirstShown)
{
    window_test::Recorder parent;
    LPCSTR name = window_test::RegisteredClass("PositionTestCounter", CountSizes);
    g_sizeCount = 0;
    // Made directly, not through Recorder::Child, which adds WS_VISIBLE to whatever style it is
    // given.
    HWND hidden = CreateWindowExA(0, name, "", WS_CHILD, 0, 0, 100, 50, parent.window, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_sizeCount, 0);
    ShowWindow(hidden, SW_SHOW);
    EXPECT_EQ(g_sizeCount, 1);
    // The size did not change while the window was hidden, so the second showing adds nothing to
    // the count.
    ShowWindow(hidden, SW_HIDE);
    ShowWindow(hidden, SW_SHOW);
    EXPECT_EQ(g_sizeCount, 1);
    DestroyWindow(hidden);
}

} // namespace
