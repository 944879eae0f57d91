// The hyperlink static: clicks on its text open the allowed target or tell the parent, the hand over
// the text, its painting; and the static that keeps the arrow cursor.
#include "ssh2/tallowin/support/window/ArrowCursorStatic.h"
#include "ssh2/tallowin/support/window/HyperlinkControl.h"

#include <shellapi.h>
#include <window_layer.h>

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kLinkId = 31;
constexpr UINT_PTR kMarkerTimer = 77;
// Filled by RecordOpen. It and g_commands are globals because the observer and the window
// procedure are plain functions with no pointer to the fixture. SetUp clears both, so nothing
// carries over from one test to the next.
std::vector<std::string> g_opened;
std::vector<WPARAM> g_commands;
bool g_markerFired = false;

void RecordOpen(const char* target) { g_opened.emplace_back(target); }

// Notes each WM_COMMAND and still passes it on to the default handling. The marker timer is the
// one message that is consumed here.
LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    if (message == WM_TIMER && wParam == kMarkerTimer) {
        // A window timer repeats until it is killed, so it is stopped at its first tick.
        KillTimer(window, kMarkerTimer);
        g_markerFired = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LPCSTR ParentClass()
{
    // A function-local static runs the registration once per process. Registering the same class
    // name again for the next test would fail and give 0.
    static const ATOM atom = [] {
        WNDCLASSA parent{};
        parent.lpfnWndProc = ParentProcedure;
        parent.lpszClassName = "HyperlinkTestParent";
        return RegisterClassA(&parent);
    }();
    return atom ? "HyperlinkTestParent" : nullptr;
}

// Looks for an exact match, so pixels blended by text smoothing do not count. A COLORREF keeps red
// in its lowest byte: 0xFF0000 gives red 0, green 0, blue 255.
bool HasColour(const QImage& image, COLORREF colour)
{
    const QColor wanted(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == wanted)
                return true;
    return false;
}

void DispatchQueued()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// Tests the condition before each pass over the queue, so one that already holds returns without
// dispatching anything. The loop does not sleep. The last call to done() decides the result, so a
// condition met in the final pass still counts.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 10000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < milliseconds)
        DispatchQueued();
    return done();
}

// Pumps until a timer of the same delay set now on the window fires: by then every such timer
// armed before it, as the tip's show timer, has fired too.
bool PumpPastTimersArmedBefore(HWND window)
{
    // Reset before the timer is set, or a tick left from an earlier call would end the wait at
    // once.
    g_markerFired = false;
    SetTimer(window, kMarkerTimer, 0, nullptr);
    return PumpUntil([] { return g_markerFired; });
}

// Moves the pointer as the window system does.
void MovePointer(HWND window, int x, int y)
{
    // QCursor works in screen coordinates, while callers give positions inside the window. Qt's
    // own events are processed first, so that window messages arising from the move are in the
    // queue when DispatchQueued runs.
    QCursor::setPos(platform::WidgetOfWindow(window)->mapToGlobal(QPoint(x, y)));
    QApplication::processEvents();
    DispatchQueued();
}

// The tool tip the link made: the popup it owns.
HWND FindToolTip(HWND link)
{
    for (HWND owned = GetWindow(link, GW_CHILD); owned; owned = GetWindow(owned, GW_HWNDNEXT)) {
        // Zeroed so that a failed GetClassNameA compares as an empty name and the walk goes on.
        char name[32] = {};
        GetClassNameA(owned, name, sizeof name);
        if (std::string(name) == TOOLTIPS_CLASSA)
            return owned;
    }
    return nullptr;
}

class Hyperlink : public testing::Test {
protected:
    void SetUp() override
    {
        g_opened.clear();
        g_commands.clear();
        // The observer that was installed before is kept, and TearDown puts it back.
        previous = platform::SetShellOpenObserver(RecordOpen);
        ShowWindow(parent, SW_SHOW);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        platform::SetShellOpenObserver(previous);
    }

    // Makes a 150 wide link at (5, 5) in the parent. The handler gets its tip text and target
    // before it is attached, and the grab comes last because clicks can only be matched to the
    // text once painting has placed it. A null target leaves the link without one.
    HWND Link(const char* target, DWORD style = 0, int height = 15)
    {
        HWND link = CreateWindowExA(0, "Static", "Load Defaults", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 5, 5, 150,
                                    height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLinkId)), nullptr,
                                    nullptr);
        auto* handler = new HyperlinkControl;
        handler->SetTooltipText("Load default values.");
        if (target)
            handler->SetTarget(target);
        EXPECT_TRUE(SubclassWindow(link, RefPtr<SubclassHandler>(handler)));
        grabbed = platform::WidgetOfWindow(link)->grab().toImage();  // paints, which places the text
        return link;
    }

    // Sends the messages straight to the link, whatever window lies at that point. The control
    // itself has to decide whether x and y, which are relative to the link, fall on the text.
    static void Click(HWND link, int x, int y)
    {
        SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    // Created by the member initialiser, so it exists before SetUp shows it, and each test gets
    // its own. At 300 by 100 it leaves free space beside the link, which the tool tip test uses to
    // move the pointer off it.
    HWND parent = CreateWindowExA(0, ParentClass(), "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr, nullptr, nullptr);
    platform::ShellOpenObserver previous = nullptr;
    QImage grabbed;
};

TEST_F(Hyperlink, ClickOnTheTextWithoutTargetTellsTheParent)
{
    HWND link = Link(nullptr);
    // Link does not pass SS_NOTIFY, so the bit must have been added after the window was created.
    EXPECT_TRUE(GetWindowLongPtrA(link, GWL_STYLE) & SS_NOTIFY);
    // Press and release are sent separately here, because the capture has to be checked between
    // them.
    SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
    EXPECT_EQ(GetCapture(), link);
    SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 7));
    EXPECT_EQ(GetCapture(), nullptr);
    // The control id is in the low word and notification code 0 in the high word, so the value is
    // 31.
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(kLinkId, 0)}));

    Click(link, 145, 7);  // right of the text
    SendMessageA(link, WM_KEYDOWN, VK_SPACE, 0);
    // The first click and the space key give one command each. The click at x 145 is inside the
    // 150 wide window but off the text and adds none.
    EXPECT_EQ(g_commands.size(), 2u);
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(Hyperlink, VerticallyCentredTextIsHitWhereItIsDrawn)
{
    // In a window 40 high the centred text lies around y 20, so a click at y 38 is below it
    // although still inside the window.
    HWND link = Link(nullptr, SS_CENTERIMAGE, 40);
    Click(link, 5, 38);
    EXPECT_TRUE(g_commands.empty());
    Click(link, 5, 20);
    EXPECT_EQ(g_commands.size(), 1u);
}

TEST_F(Hyperlink, ToolTipShowsOverTheTextUntilAButtonIsPressed)
{
    HWND link = Link(nullptr);
    HWND tip = FindToolTip(link);
    ASSERT_NE(tip, nullptr);
    // With no initial delay the tip does not depend on how long the pointer rests.
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    const auto tipShown = [&] { return IsWindowVisible(tip) != FALSE; };
    MovePointer(link, 5, 7);
    ASSERT_TRUE(PumpUntil(tipShown));
    SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
    EXPECT_FALSE(IsWindowVisible(tip));
    // Released at x 140, beside the text, so the press does not become a click. The check for no
    // commands at the end relies on this.
    SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(140, 7));
    MovePointer(link, 6, 8);
    // That a tip stays hidden cannot be polled for. The wait makes sure a show timer started by
    // the move has had its turn, and it is asserted because the next check would prove nothing
    // after a timeout.
    ASSERT_TRUE(PumpPastTimersArmedBefore(parent));
    EXPECT_FALSE(tipShown());
    // Leaving the window lifts the suppression.
    MovePointer(parent, 250, 80);
    MovePointer(link, 5, 7);
    EXPECT_TRUE(PumpUntil(tipShown));
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(Hyperlink, TargetsOpenOnlyThroughTheAllowList)
{
    struct Case {
        const char* target;
        bool opens;
    };
    const Case cases[] = {
        {"https://www.example.org/help", true},
        {"mailto:support@example.org", true},
        {"file:///etc/passwd", false},
        {"C:\\Windows\\System32\\calc.exe", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        g_opened.clear();
        // Each round puts a further link at the same place in the same parent. That does no harm,
        // since Click addresses the new window directly.
        Click(Link(c.target), 5, 7);
        EXPECT_EQ(g_opened, c.opens ? std::vector<std::string>{c.target} : std::vector<std::string>{}) << c.target;
    }
    // Holds for the refused targets too: a link that has a target does not fall back to telling
    // the parent.
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(Hyperlink, HandOverTheTextArrowBesideIt)
{
    HWND link = Link(nullptr);
    // WM_SETCURSOR carries a hit-test code but no position, so the mouse move before it supplies
    // the point.
    SendMessageA(link, WM_MOUSEMOVE, 0, MAKELPARAM(5, 7));
    SendMessageA(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    SendMessageA(link, WM_MOUSEMOVE, 0, MAKELPARAM(145, 7));
    SendMessageA(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(Hyperlink, PaintsInTheLinkColourOrEtchedWhenDisabled)
{
    HWND link = Link(nullptr);
    EXPECT_TRUE(HasColour(grabbed, 0xFF0000));
    // The window text colour has to be absent before focus arrives. Otherwise finding it
    // afterwards would not prove that the focus dots were drawn.
    EXPECT_FALSE(HasColour(grabbed, GetSysColor(COLOR_WINDOWTEXT)));
    SendMessageA(link, WM_SETFOCUS, 0, 0);
    // Grabbed afresh, because the stored image was taken in Link before the focus message.
    EXPECT_TRUE(HasColour(platform::WidgetOfWindow(link)->grab().toImage(), GetSysColor(COLOR_WINDOWTEXT)));  // the dots
    EnableWindow(link, FALSE);
    const QImage disabled = platform::WidgetOfWindow(link)->grab().toImage();
    EXPECT_FALSE(HasColour(disabled, 0xFF0000));
    EXPECT_TRUE(HasColour(disabled, GetSysColor(COLOR_BTNSHADOW)));
}

// The handler is put on an edit rather than a static because an edit shows the I-beam by itself.
// The first check confirms that, so the arrow seen later must come from the handler.
TEST(ArrowCursor, TextCursorBecomesTheArrow)
{
    HWND top = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr, nullptr, nullptr);
    const LPARAM overClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    SendMessageA(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(box), overClient);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
    ASSERT_TRUE(SubclassWindow(box, RefPtr<SubclassHandler>(new ArrowCursorStatic)));
    SendMessageA(box, WM_SETCURSOR, reinterpret_cast<WPARAM>(box), overClient);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(SendMessageA(box, WM_SETFOCUS, 0, 0), 0);
    DestroyWindow(top);
}

} // namespace
