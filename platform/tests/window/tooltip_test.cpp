// Tool tips: a tracking balloon with title and error icon, wrapping at the maximum width, tips shown
// from relayed mouse moves, and the tab control's tips asked of its parent.
#include "window_test_support.h"

#include <window_layer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// At 75 characters this text is wider than 150 pixels on one line, which the wrapping test needs,
// and it fits the 200-byte buffer of TipText with room to spare. It holds no ampersand, so prefix
// handling cannot alter it.
constexpr const char* kRefusal = "The value must be between 1 and 65535 (Port number of the listening socket)";

// Pumps until done or the time is up (by default a minute, for a loaded machine); false when not done.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the first pass, so a state that already holds costs no
    // waiting.
    while (!done() && waited.elapsed() < milliseconds) {
        // Both calls are needed: the first runs Qt's events and timers, the second the window
        // layer's message queue.
        QApplication::processEvents();
        window_test::Pump();
    }
    // Asked once more, so a condition met by the very last pass still counts as success. The
    // callable therefore runs repeatedly and must not change what it tests.
    return done();
}

// A tool is known by the pair of window and id. A structure built afresh with the same pair
// therefore names the tool added earlier, which is how TipText finds it.
TOOLINFOA ToolOf(HWND window, UINT_PTR id, UINT flags = 0, LPCSTR text = nullptr)
{
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = flags;
    tool.hwnd = window;
    tool.uId = id;
    // The cast only satisfies the field's type. Literals may be passed for messages that read the
    // text; a message that writes it needs a real buffer, as in TipText.
    tool.lpszText = const_cast<LPSTR>(text);
    return tool;
}

RECT RectOfWindow(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Reads a tool's text back through TTM_GETTEXTA, with the tip writing into a local buffer that is
// copied into the returned string.
std::string TipText(HWND tip, HWND window, UINT_PTR id)
{
    // Zero-filled, so a tip that writes nothing yields an empty string instead of stray bytes.
    char buffer[200] = {};
    TOOLINFOA tool = ToolOf(window, id);
    tool.lpszText = buffer;
    // wParam carries the buffer's size, which bounds how much the tip may write.
    SendMessageA(tip, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&tool));
    return buffer;
}

// Gives each test a fresh parent window with an edit field in it. A test makes its own tip with
// MakeTip, adds tools built by ToolOf, drives the tip by tracking or by Relay, and destroys it at
// the end, so that no tip is left for the next test to find.
class ToolTips : public testing::Test {
protected:
    void SetUp() override
    {
        field = parent.Child("Edit", 0, 7003, "70000", 120, 22);
        ShowWindow(parent.window, SW_SHOW);
    }

    HWND MakeTip(DWORD style)
    {
        // Position and size are left at their defaults because the tip works out its own rectangle
        // when it is shown. Without WS_CHILD the parent passed here is the tip's owner, and the
        // tip may extend beyond it.
        return CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, parent.window, nullptr, nullptr, nullptr);
    }

    void Relay(HWND tip, HWND window, UINT message, int x, int y)
    {
        // The coordinates are relative to the given window and travel in lParam. Time and screen
        // point stay zero, so the tip has to find the tool from window and lParam alone.
        MSG relayed{window, message, 0, MAKELPARAM(x, y), 0, {}};
        SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }

    window_test::Recorder parent{400, 300};
    HWND field = nullptr;
};

TEST_F(ToolTips, TrackingBalloonShowsTitleAndTextAtThePositionUntilDeactivated)
{
    const HWND tip = MakeTip(TTS_NOPREFIX | TTS_BALLOON);
    ASSERT_NE(tip, nullptr);
    // With TTF_IDISHWND the id is a window handle, here the field's, not a number. TTF_TRACK
    // leaves showing and hiding to TTM_TRACKACTIVATE instead of the mouse.
    TOOLINFOA tool = ToolOf(parent.window, reinterpret_cast<UINT_PTR>(field),
                            TTF_IDISHWND | TTF_TRACK | TTF_CENTERTIP | TTF_TRANSPARENT, kRefusal);
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(200, 120));
    // The return value is the previous maximum width; -1 says that none was set.
    EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 150), -1);
    EXPECT_TRUE(SendMessageA(tip, TTM_SETTITLEA, TTI_ERROR, reinterpret_cast<LPARAM>("Error")));
    // Adding a tool, placing it and giving it a title must not show anything before activation.
    EXPECT_FALSE(IsWindowVisible(tip));
    // With a null lParam the message only answers whether there is a current tool.
    EXPECT_FALSE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, 0));

    SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    ASSERT_TRUE(IsWindowVisible(tip));
    const RECT shown = RectOfWindow(tip);
    EXPECT_EQ(shown.top, 120);  // the stem's point
    // Halving drops a remainder when the width is odd, hence the tolerance: a tip from 125 to 274
    // has its middle at 399 / 2 = 199, one off the anchor at 200.
    EXPECT_LE(std::abs((shown.left + shown.right) / 2 - 200), 1);
    EXPECT_LE(shown.right - shown.left, 150);
    EXPECT_EQ(TipText(tip, parent.window, reinterpret_cast<UINT_PTR>(field)), kRefusal);
    TOOLINFOA current{};
    current.cbSize = sizeof current;
    ASSERT_TRUE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&current)));
    EXPECT_EQ(reinterpret_cast<HWND>(current.uId), field);

    // A shown tip follows a new position at once, without being activated again.
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(220, 140));
    EXPECT_EQ(RectOfWindow(tip).top, 140);

    SendMessageA(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_FALSE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, 0));
    DestroyWindow(tip);
}

// A balloon's window has the balloon's shape (a window region on Windows): its corners and the sides
// of its stem are not part of it, so nothing of the window shows there.
TEST_F(ToolTips, ABalloonsWindowHasTheBalloonsShape)
{
    const HWND tip = MakeTip(TTS_NOPREFIX | TTS_BALLOON);
    TOOLINFOA tool = ToolOf(parent.window, reinterpret_cast<UINT_PTR>(field),
                            TTF_IDISHWND | TTF_TRACK | TTF_CENTERTIP | TTF_TRANSPARENT, kRefusal);
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(200, 120));
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 150);
    SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    QWidget* balloon = nullptr;
    // The tip is found from the Qt side, as the visible top-level widget of tool tip type. The
    // last match wins, so no other tool tip may be showing.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() == Qt::ToolTip)
            balloon = top;
    ASSERT_NE(balloon, nullptr);
    // The mask is empty when no shape was set. The two checks for contained points then fail, so
    // the checks for outside points cannot pass merely for want of a mask.
    const QRegion shape = balloon->mask();
    const int width = balloon->width();
    const int height = balloon->height();
    EXPECT_TRUE(shape.contains(QPoint(width / 2, 1)));  // the stem's point, over the anchor
    EXPECT_TRUE(shape.contains(QPoint(width / 2, height / 2)));
    // The points are the two top corners, the two bottom corners, and one on either side of the
    // stem. For a width of 150 the last two are (63, 3) and (87, 3), 12 pixels from the middle at
    // 75.
    for (const QPoint outside : {QPoint(1, 1), QPoint(width - 2, 1), QPoint(0, height - 1), QPoint(width - 1, height - 1),
                                 QPoint(width / 2 - 12, 3), QPoint(width / 2 + 12, 3)})
        EXPECT_FALSE(shape.contains(outside)) << outside.x() << "," << outside.y();
    SendMessageA(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    DestroyWindow(tip);
}

TEST_F(ToolTips, TitlesAndToolsOutsideTheSurfaceAreRefused)
{
    const HWND tip = MakeTip(TTS_BALLOON);
    // Icon 4 is one past TTI_ERROR, which is 3.
    EXPECT_FALSE(SendMessageA(tip, TTM_SETTITLEA, 4, reinterpret_cast<LPARAM>("Error")));
    // A title may take 100 characters with its terminator; this one needs 101.
    const std::string longTitle(100, 'x');
    EXPECT_FALSE(SendMessageA(tip, TTM_SETTITLEA, TTI_ERROR, reinterpret_cast<LPARAM>(longTitle.c_str())));
    TOOLINFOA tool = ToolOf(parent.window, 1, 0, "text");
    // One byte less than the oldest accepted layout, so the size check alone must refuse it.
    tool.cbSize = TTTOOLINFOA_V1_SIZE - 1;
    EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
    // The text pointer here is a small resource number and must not be read as a string's address.
    tool = ToolOf(parent.window, 1, 0, MAKEINTRESOURCEA(12));
    EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
    // An old-sized TOOLINFOA is read no further than its size.
    tool = ToolOf(parent.window, 2, 0, "old form");
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
    // Only the old-sized tool counts; the refused ones left nothing behind.
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    DestroyWindow(tip);
}

TEST_F(ToolTips, TextWrapsAtTheMaximumWidth)
{
    const HWND tip = MakeTip(TTS_NOPREFIX);
    // TTF_ABSOLUTE puts the tip's corner exactly at the tracked position, which makes the check
    // for left equal to 10 possible.
    TOOLINFOA tool = ToolOf(parent.window, 1, TTF_TRACK | TTF_ABSOLUTE, kRefusal);
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(10, 10));
    SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    const RECT oneLine = RectOfWindow(tip);
    EXPECT_EQ(oneLine.left, 10);
    // Shows that the text really exceeds the limit set next; otherwise the wrapping checks would
    // prove nothing.
    EXPECT_GT(oneLine.right - oneLine.left, 150);

    // Set while the tip is showing, so the new limit has to take effect at once.
    SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 150);
    const RECT wrapped = RectOfWindow(tip);
    EXPECT_LE(wrapped.right - wrapped.left, 150);
    // Two lines are less than twice the height of a one-line tip because the margins count once.
    // With 13 for the text and 6 for margins, one line is 19 and two are 32, above the bound of 2
    // * 19 - 8 = 30.
    EXPECT_GE(wrapped.bottom - wrapped.top, 2 * (oneLine.bottom - oneLine.top) - 8);

    // New text is laid out again at the same width.
    tool.lpszText = const_cast<LPSTR>("Short");
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(RectOfWindow(tip).bottom - RectOfWindow(tip).top, oneLine.bottom - oneLine.top);
    EXPECT_EQ(TipText(tip, parent.window, 1), "Short");
    DestroyWindow(tip);
}

TEST_F(ToolTips, RelayedMovesShowTheToolUnderThePointerUntilItLeavesOrClicks)
{
    // TTS_ALWAYSTIP lets the tip show even when its owner is not the active window, which a test
    // cannot count on.
    const HWND tip = MakeTip(TTS_ALWAYSTIP);
    TOOLINFOA tool = ToolOf(parent.window, 5, 0, "Load &default values.");
    // Right and bottom edges are outside the rectangle. Thus (20, 20) and (25, 20) hit the tool
    // and (200, 200) misses it while still within the parent.
    tool.rect = RECT{10, 10, 100, 30};
    SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    EXPECT_EQ(TipText(tip, parent.window, 5), "Load &default values.");  // shown without the prefix

    Relay(tip, parent.window, WM_MOUSEMOVE, 20, 20);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    EXPECT_TRUE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, 0));
    // Hiding is expected at once, with no pumping in between.
    Relay(tip, parent.window, WM_MOUSEMOVE, 200, 200);
    EXPECT_FALSE(IsWindowVisible(tip));

    // The first move starts the tip, the click cancels it, and a further move within the same tool
    // must not start it again.
    Relay(tip, parent.window, WM_MOUSEMOVE, 20, 20);
    Relay(tip, parent.window, WM_LBUTTONDOWN, 20, 20);
    Relay(tip, parent.window, WM_MOUSEMOVE, 25, 20);
    // The condition is never true, so this pumps for the full 200 milliseconds and gives an
    // unwanted tip time to appear.
    PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(IsWindowVisible(tip));

    // Leaving the tool ends the click's effect first, so that the last check rests on
    // TTM_ACTIVATE.
    Relay(tip, parent.window, WM_MOUSEMOVE, 200, 200);
    SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
    Relay(tip, parent.window, WM_MOUSEMOVE, 20, 20);
    PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(IsWindowVisible(tip));
    DestroyWindow(tip);
}

TEST_F(ToolTips, TabTipsAskTheTabControlsParentForTheirText)
{
    HWND tabs = CreateWindowExA(4, WC_TABCONTROLA, "TabControl", 0x56004040, 10, 40, 380, 250, parent.window, nullptr,
                                nullptr, nullptr);
    for (LPCSTR text : {"&Configuration", "&Query"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(text);
        // Index 9 is past the end, so each tab is appended: the first gets index 0, the second
        // index 1.
        TabCtrl_InsertItem(tabs, 9, &item);
    }
    const auto tip = reinterpret_cast<HWND>(SendMessageA(tabs, TCM_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(IsWindow(tip));
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    std::vector<UINT_PTR> asked;
    // The request comes from the tip but arrives at the tab control's parent, with the tab's index
    // as its id. Both code and sender are checked before the header is treated as the larger
    // structure it begins.
    parent.onNotify = [&](NMHDR& header) -> LRESULT {
        if (header.code == TTN_GETDISPINFOA && header.hwndFrom == tip) {
            asked.push_back(header.idFrom);
            // The answers are literals, so the pointer stays valid after the handler has returned.
            reinterpret_cast<NMTTDISPINFOA&>(header).lpszText =
                const_cast<LPSTR>(header.idFrom == 0 ? "Configuration tab: use Alt + C to switch to this tab"
                                                     : "Query tab: use Alt + Q to switch to this tab");
        }
        return 0;
    };

    RECT second{};
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    SendMessageA(tabs, WM_MOUSEMOVE, 0, MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip) != FALSE; }));
    ASSERT_FALSE(asked.empty());
    // Only the last request is checked, since the tip may ask more than once.
    EXPECT_EQ(asked.back(), 1u);
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    // Tab 0 was never pointed at, yet reading its text gets the parent's answer. Its tool belongs
    // to the tab control's window, not to the parent.
    EXPECT_EQ(TipText(tip, tabs, 0), "Configuration tab: use Alt + C to switch to this tab");

    // The tip belongs to the tab control and must go with it, so the test does not destroy it
    // separately.
    DestroyWindow(tabs);
    EXPECT_FALSE(IsWindow(tip));
}

} // namespace
