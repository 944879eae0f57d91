// Dragging the splitter bar: limits, the windows that follow it, and a release where it started.
#include "ssh2/tallowin/support/window/SplitterBar.h"

#include "foundation/RefPtr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<LPARAM> g_splitterCommands;  // lParam of the WM_COMMAND with wParam 0 the parent received

// Stands in for the page that owns the bar. Recording lParam lets a test see which window reported
// the drop.
LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && wParam == 0)
        g_splitterCommands.push_back(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class Splitter : public testing::Test {
protected:
    void SetUp() override
    {
        static const ATOM atom = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = PageProcedure;
            windowClass.lpszClassName = "SplitterTestPage";
            return RegisterClassA(&windowClass);
        }();
        ASSERT_NE(atom, 0);
        g_splitterCommands.clear();
        page = CreateWindowExA(0, "SplitterTestPage", "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 500, 200, nullptr,
                               nullptr, nullptr, nullptr);
        // The tree covers x 3 to 123, the bar 125 to 129 and the content 129 to 489, on a page 500
        // wide. The expected positions below are worked out from these numbers.
        tree = Child(3, 3, 120, 150);
        bar = Child(125, 5, 4, 150);
        title = Child(135, 3, 100, 16);
        content = Child(129, 40, 360, 150);
        auto* splitter = new SplitterBar;
        // The margins and the windows that follow are set before the handler is attached, so they
        // are in place for the first drag.
        splitter->SetMargins(120, 120);
        splitter->AddWidened(tree);
        splitter->AddMoved(title);
        splitter->AddMovedAndNarrowed(content);
        ASSERT_TRUE(SubclassWindow(bar, RefPtr<SubclassHandler>(splitter)));
        ShowWindow(page, SW_SHOW);
    }
    void TearDown() override { DestroyWindow(page); }

    HWND Child(int x, int y, int width, int height)
    {
        return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, x, y, width, height, page, nullptr, nullptr,
                               nullptr);
    }
    // GetWindowRect gives screen coordinates. Both corners are mapped to the page, so results
    // compare directly with the values given to Child.
    RECT In(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, page, reinterpret_cast<LPPOINT>(&rect), 2);
        return rect;
    }
    // Presses on the bar, moves to the page's x (unless it is the start) and lets go.
    void DragTo(int pageX)
    {
        // x 2 is the middle of the 4 wide bar, so a drag to page x puts the bar's left edge at x -
        // 2.
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20));
        EXPECT_EQ(GetCapture(), bar);
        // The page's clipping of its children is off while the drag lasts and must be back after
        // the release.
        EXPECT_EQ(GetWindowLongPtrA(page, GWL_STYLE) & WS_CLIPCHILDREN, 0);
        // A negative x leaves out the move. Otherwise page x becomes relative to the bar: 20 with
        // the bar at 125 gives -105, carried as a signed 16-bit value in the low word.
        if (pageX >= 0)
            SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pageX - In(bar).left, 20));
        SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(2, 20));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_NE(GetWindowLongPtrA(page, GWL_STYLE) & WS_CLIPCHILDREN, 0);
    }

    HWND page = nullptr, tree = nullptr, bar = nullptr, title = nullptr, content = nullptr;
};

TEST_F(Splitter, TheWindowsBesideFollowTheBar)
{
    DragTo(200);
    EXPECT_EQ(In(bar).left, 198);
    EXPECT_EQ(In(bar).top, 5);
    // The bar moves by 73. The tree grows from 120 to 193, the title moves to 208 at the same
    // width, and the content starts at 202 while its right edge stays at 489.
    const int moved = 198 - 125;
    EXPECT_EQ(In(tree).right - In(tree).left, 120 + moved);
    EXPECT_EQ(In(tree).left, 3);
    EXPECT_EQ(In(title).left, 135 + moved);
    EXPECT_EQ(In(title).right - In(title).left, 100);
    EXPECT_EQ(In(content).left, 129 + moved);
    EXPECT_EQ(In(content).right, 129 + 360);
    EXPECT_EQ(g_splitterCommands, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(bar)}));
}

TEST_F(Splitter, TheBarStopsAtTheMargins)
{
    DragTo(20);
    EXPECT_EQ(In(bar).left, 118);  // x held at the left margin
    DragTo(490);
    // The right limit is 500 - 120 = 380, less the 2 up to the bar's middle, so 378.
    EXPECT_EQ(In(bar).left, 500 - 120 - 2);
    // Each drag reports once, even when it was held at a margin.
    EXPECT_EQ(g_splitterCommands.size(), 2u);
}

TEST_F(Splitter, AReleaseWhereItStartedMovesNothing)
{
    DragTo(-1);
    EXPECT_EQ(In(bar).left, 125);
    // 3 + 120: the tree keeps its original right edge.
    EXPECT_EQ(In(tree).right, 123);
    EXPECT_TRUE(g_splitterCommands.empty());
    // A button released over the bar after a press elsewhere is not a drop.
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(2, 20));
    EXPECT_EQ(In(bar).left, 125);
    EXPECT_TRUE(g_splitterCommands.empty());
}

} // namespace
