// Window scroll bars, content scrolling with child windows, and deferred positioning.
#include "window_test_support.h"

#include <window_layer.h>

#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Drives a page window's vertical scroll bar through the Win32 calls and through its QScrollBar,
// and checks that both views agree. ScrolledPage logs scroll requests in g_scrolls and size
// changes in g_sizes, and can answer a request with the position in g_answerPosition. The
// Scrolling fixture resets this shared state and creates a fresh page for each test. Further tests
// cover moving child windows with ScrollWindowEx and placing them through a deferred batch.
struct ScrollMessage {
    UINT message;
    WORD code;
    WORD position;
};
std::vector<ScrollMessage> g_scrolls;
std::vector<LPARAM> g_sizes;
int g_answerPosition = -1;  // set as the new position on every request, unless negative

// The answer is given while the request is still being handled, as a program would do it. WM_SIZE
// is only noted and still gets its default handling.
LRESULT CALLBACK ScrolledPage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
        g_scrolls.push_back({message, LOWORD(wParam), HIWORD(wParam)});
        if (g_answerPosition >= 0)
            SetScrollPos(window, message == WM_VSCROLL ? SB_VERT : SB_HORZ, g_answerPosition, TRUE);
        return 0;
    }
    if (message == WM_SIZE)
        g_sizes.push_back(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

class Scrolling : public testing::Test {
protected:
    // The state is reset before the page exists, so sizes reported during creation can remain in
    // g_sizes; a test that compares the exact list clears it again.
    void SetUp() override
    {
        ASSERT_NE(window_test::RegisteredClass("ScrollTestPage", ScrolledPage), nullptr);
        g_scrolls.clear();
        g_sizes.clear();
        g_answerPosition = -1;
        page = CreateWindowExA(0, "ScrollTestPage", "", WS_POPUP | WS_VSCROLL, 0, 0, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override { DestroyWindow(page); }

    // cbSize must be filled in before the call, as it tells GetScrollInfo which structure it gets.
    // SIF_ALL includes the tracking position.
    SCROLLINFO Info()
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(page, SB_VERT, &info));
        return info;
    }
    // Returns the first scroll bar found below the page's widget. The page has only WS_VSCROLL, so
    // this is taken to be the vertical one; callers check for null before first use.
    QScrollBar* Bar() { return platform::WidgetOfWindow(page)->findChild<QScrollBar*>(); }
    int ClientWidth()
    {
        RECT client{};
        GetClientRect(page, &client);
        return client.right;
    }

    HWND page = nullptr;
};

// The thumb is drawn in a grey clearly darker than the groove beside it, and only while there is
// something to scroll.
TEST_F(Scrolling, TheThumbStandsOutFromTheGroove)
{
    // Range 0 to 99, page 25, position 0: the thumb covers about a quarter of the groove, at its
    // top end.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 25, 0, 0};
    SetScrollInfo(page, SB_VERT, &info, TRUE);
    ShowWindow(page, SW_SHOW);
    window_test::Pump();
    QScrollBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    const QImage drawn = bar->grab().toImage();
    const int x = bar->width() / 2;
    // The arrow buttons are taken to be square, so the bar's width is also their height. Four
    // pixels past the top arrow lies on the thumb, four pixels before the bottom arrow on the
    // groove.
    const int arrow = bar->width();
    const QColor thumb = drawn.pixelColor(x, arrow + 4);
    const QColor groove = drawn.pixelColor(x, bar->height() - arrow - 4);
    EXPECT_LE(thumb.lightness() + 20, groove.lightness()) << thumb.name().toStdString() << " on " << groove.name().toStdString();
    // A page of 20 covers the whole range 0 to 10, so nothing is left to scroll.
    info.nMax = 10;
    info.nPage = 20;
    SetScrollInfo(page, SB_VERT, &info, TRUE);
    // A range that fits takes the bar away, so it has to be shown again before it can be grabbed.
    ShowScrollBar(page, SB_VERT, TRUE);
    window_test::Pump();
    const QImage idle = Bar()->grab().toImage();
    // The same two points now match, which means no thumb is drawn.
    EXPECT_EQ(idle.pixelColor(x, arrow + 4), idle.pixelColor(x, Bar()->height() - arrow - 4));
}

TEST_F(Scrolling, InfoIsClampedAndTheBarFollowsTheRange)
{
    SCROLLINFO set{};
    set.cbSize = sizeof set;
    set.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    set.nMin = 0;
    set.nMax = 330;  // content 300 + 30
    set.nPage = 100;
    set.nPos = 500;
    // 500 is cut to 330 - 100 + 1 = 231, and the call returns the position really set.
    EXPECT_EQ(SetScrollInfo(page, SB_VERT, &set, TRUE), 231);  // at most nMax - nPage + 1
    SCROLLINFO info = Info();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 330);
    EXPECT_EQ(info.nPage, 100u);
    EXPECT_EQ(info.nPos, 231);
    EXPECT_NE(GetWindowLongPtrA(page, GWL_STYLE) & WS_VSCROLL, 0);
    const int withBar = ClientWidth();
    EXPECT_LT(withBar, 200);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->value(), 231);

    // Only the position is passed now; range and page stay as they were, and -20 is raised to
    // nMin.
    set.fMask = SIF_POS;
    set.nPos = -20;
    EXPECT_EQ(SetScrollInfo(page, SB_VERT, &set, TRUE), 0);

    // Everything fits: the bar goes, the client area widens and the window hears of it.
    g_sizes.clear();
    set.fMask = SIF_RANGE | SIF_PAGE;
    set.nMax = 80;
    // 500 exceeds the range 0 to 80, which holds 81 positions, so the page is stored as 81.
    set.nPage = 500;
    EXPECT_EQ(SetScrollInfo(page, SB_VERT, &set, TRUE), 0);
    EXPECT_EQ(Info().nPage, 81u);  // the page is no larger than the range
    EXPECT_EQ(GetWindowLongPtrA(page, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_EQ(ClientWidth(), 200);
    // Comparing the whole list also proves that the window is told exactly once.
    EXPECT_EQ(g_sizes, (std::vector<LPARAM>{MAKELPARAM(200, 100)}));

    // The stored range still fits; the flag alone brings the bar back, and the client area narrows
    // to its earlier width.
    set.fMask = SIF_DISABLENOSCROLL;  // kept, disabled
    SetScrollInfo(page, SB_VERT, &set, TRUE);
    EXPECT_EQ(ClientWidth(), withBar);
    EXPECT_FALSE(Bar()->isEnabled());
    EXPECT_TRUE(ShowScrollBar(page, SB_VERT, FALSE));
    EXPECT_EQ(ClientWidth(), 200);

    // Created without a scroll bar style and never given a range, so there is no scroll
    // information to read.
    HWND plain = CreateWindowExA(0, "ScrollTestPage", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetScrollInfo(plain, SB_VERT, &info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
    EXPECT_EQ(SetScrollInfo(plain, SB_CTL, &set, TRUE), 0);
    DestroyWindow(plain);
}

TEST_F(Scrolling, TheBarSendsRequestsAndTheProgramMovesIt)
{
    SCROLLINFO set{};
    set.cbSize = sizeof set;
    set.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    set.nMax = 330;
    set.nPage = 100;
    set.nPos = 50;
    SetScrollInfo(page, SB_VERT, &set, TRUE);
    QScrollBar* bar = Bar();
    ASSERT_NE(bar, nullptr);

    // g_answerPosition is -1 here, so the request is logged but no position is set. The bar must
    // not move by itself.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the program ignores it: the bar stays
    EXPECT_EQ(bar->value(), 50);
    g_answerPosition = 70;
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 70);
    EXPECT_EQ(Info().nPos, 70);
    // From here on requests go unanswered again, so the position stays at 70 through the page
    // step, the jump to the top and the drag.
    g_answerPosition = -1;
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // With the slider held down, a new slider position counts as a drag: it shows up as nTrackPos
    // while nPos keeps the last position the program set.
    bar->setSliderDown(true);
    bar->setSliderPosition(120);  // a drag
    EXPECT_EQ(Info().nTrackPos, 120);
    EXPECT_EQ(Info().nPos, 70);
    // Only the drag carries a position in the high word; the other requests carry 0. One message
    // per action is expected, so pressing the slider alone must send nothing.
    const std::vector<std::pair<WORD, WORD>> expected{
        {SB_LINEDOWN, 0}, {SB_PAGEDOWN, 0}, {SB_PAGEUP, 0}, {SB_TOP, 0}, {SB_THUMBTRACK, 120}};
    // An ASSERT, because the loop below indexes g_scrolls up to the expected size.
    ASSERT_EQ(g_scrolls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_scrolls[i].message, static_cast<UINT>(WM_VSCROLL));
        EXPECT_EQ(g_scrolls[i].code, expected[i].first) << i;
        EXPECT_EQ(g_scrolls[i].position, expected[i].second) << i;
    }
}

TEST_F(Scrolling, ScrollWindowExMovesTheChildren)
{
    HWND first = CreateWindowExA(0, "Button", "a", WS_CHILD | WS_VISIBLE, 10, 20, 50, 20, page, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExA(0, "Static", "b", WS_CHILD | WS_VISIBLE, 10, 150, 50, 20, page, nullptr, nullptr, nullptr);
    RECT uncovered{};
    // Null rectangles mean the whole client area. Content moves up by 30, so the children go from
    // 20 to -10 and from 150 to 120, and the bottom 30 rows are uncovered.
    EXPECT_EQ(ScrollWindowEx(page, 0, -30, nullptr, nullptr, nullptr, &uncovered, SW_SCROLLCHILDREN | SW_INVALIDATE),
              SIMPLEREGION);
    // GetWindowRect gives screen coordinates; converting the corner makes it comparable with the
    // position given at creation.
    auto topIn = [this](HWND child) {
        RECT rect{};
        GetWindowRect(child, &rect);
        POINT corner{rect.left, rect.top};
        ScreenToClient(page, &corner);
        return corner.y;
    };
    EXPECT_EQ(topIn(first), -10);
    EXPECT_EQ(topIn(second), 120);
    RECT client{};
    GetClientRect(page, &client);
    EXPECT_EQ(uncovered.top, client.bottom - 30);
    EXPECT_EQ(uncovered.bottom, client.bottom);

    EXPECT_EQ(ScrollWindowEx(page, 0, 30, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(topIn(first), -10);  // without SW_SCROLLCHILDREN the children stay
    // A shift by 0,0 uncovers nothing, hence the empty region.
    EXPECT_EQ(ScrollWindowEx(page, 0, 0, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN), NULLREGION);
}

TEST_F(Scrolling, DeferredPositionsAreAppliedTogether)
{
    HWND a = CreateWindowExA(0, "Button", "a", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExA(0, "Button", "b", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, page, nullptr, nullptr, nullptr);
    HDWP batch = BeginDeferWindowPos(2);
    ASSERT_NE(batch, nullptr);
    // Each call returns the handle to use from then on, so the result replaces batch every time.
    batch = DeferWindowPos(batch, a, nullptr, 5, 6, 30, 40, SWP_NOZORDER);
    // With SWP_NOSIZE the zero width and height are ignored, and b keeps its 10 by 10.
    batch = DeferWindowPos(batch, b, nullptr, 50, 60, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ASSERT_NE(batch, nullptr);
    RECT rect{};
    GetWindowRect(a, &rect);
    EXPECT_EQ(rect.right - rect.left, 10);  // nothing yet
    EXPECT_TRUE(EndDeferWindowPos(batch));
    // The page's client origin on the screen; subtracting it turns the window rectangles into
    // positions within the page.
    POINT origin{0, 0};
    ClientToScreen(page, &origin);
    GetWindowRect(a, &rect);
    EXPECT_EQ(rect.left - origin.x, 5);
    EXPECT_EQ(rect.bottom - rect.top, 40);
    GetWindowRect(b, &rect);
    EXPECT_EQ(rect.top - origin.y, 60);
    EXPECT_EQ(rect.right - rect.left, 10);
    // Updates must be on again after the batch, or the page would stop repainting.
    EXPECT_TRUE(platform::WidgetOfWindow(page)->updatesEnabled());
    EXPECT_FALSE(EndDeferWindowPos(batch));  // a batch is used once

    batch = BeginDeferWindowPos(1);
    // A handle that belongs to no window makes the call fail and return null.
    EXPECT_EQ(DeferWindowPos(batch, reinterpret_cast<HWND>(0x5678), nullptr, 0, 0, 0, 0, 0), nullptr);
    EXPECT_FALSE(EndDeferWindowPos(batch));  // the failed call freed it
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DWP_HANDLE));
}

} // namespace
