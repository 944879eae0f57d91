// The pointer: WM_MOUSELEAVE after TrackMouseEvent, the capture, and cursors through WM_SETCURSOR.
#include "window_test_support.h"

#include <window_layer.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Moves the real pointer over child windows, or hands a widget a button press, and checks which
// mouse messages reach which window procedure. ProbeProcedure logs into g_received, and Of picks
// one window's messages of one kind out of that shared log. Each test starts with the pointer
// parked over bare parent area and an empty log, so its counts come from its own moves. Posted
// messages need the pump inside MoveTo and Press before the log is read.
struct Received {
    HWND window;
    UINT message;
    LPARAM lParam;
};

std::vector<Received> g_received;
HWND g_handCursorWindow = nullptr;  // answers WM_SETCURSOR with the hand

bool Recorded(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
           message == WM_MOUSELEAVE || message == WM_CAPTURECHANGED;
}

LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Recorded(message))
        g_received.push_back(Received{window, message, lParam});
    // A tracking request ends with the WM_MOUSELEAVE it brings, so each move asks again. Asking
    // twice while inside does not add up: two moves over left still give one leave.
    if (message == WM_MOUSEMOVE) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        TrackMouseEvent(&track);
    }
    if (message == WM_SETCURSOR && window == g_handCursorWindow) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        // TRUE ends the handling here; falling through to DefWindowProcA would let another cursor
        // replace the hand.
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A shown window with two probes side by side, 100 pixels wide each, and an edit below them.
class Pointer : public testing::Test {
protected:
    void SetUp() override
    {
        g_received.clear();
        g_handCursorWindow = nullptr;
        left = Probe(0);
        right = Probe(100);
        edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 150, 100, 30, parent.window, nullptr, nullptr,
                               nullptr);
        ShowWindow(parent.window, SW_SHOW);
        // Parks the pointer first and clears second, so that moves and leaves caused by showing
        // the windows under it do not count.
        MoveOff();
        g_received.clear();
    }

    HWND Probe(int x)
    {
        return CreateWindowExA(0, window_test::RegisteredClass("MouseProbe", ProbeProcedure), "", WS_CHILD | WS_VISIBLE,
                               x, 0, 100, 100, parent.window, nullptr, nullptr, nullptr);
    }

    // Moves the pointer as the window system does, to a point of the window.
    static void MoveTo(HWND window, int x, int y)
    {
        QCursor::setPos(platform::WidgetOfWindow(window)->mapToGlobal(QPoint(x, y)));
        // Two stages: Qt delivers the move, then the pump hands out the messages it led to, such
        // as a posted WM_MOUSELEAVE.
        QApplication::processEvents();
        window_test::Pump();
    }

    // (350, 250) lies inside the 400 by 300 parent, but right of the probes, which end at x = 200,
    // and below the edit, which ends at y = 180.
    void MoveOff() { MoveTo(parent.window, 350, 250); }

    static void Press(HWND window, int x, int y)
    {
        QWidget* widget = platform::WidgetOfWindow(window);
        // Sent straight to the widget, so the real pointer stays where it is, and no release
        // follows.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        window_test::Pump();
    }

    static std::vector<Received> Of(HWND window, UINT message)
    {
        // Copies keep the order of arrival and do not change when later messages join the log.
        std::vector<Received> found;
        for (const Received& received : g_received)
            if (received.window == window && received.message == message)
                found.push_back(received);
        return found;
    }

    window_test::Recorder parent{400, 300};
    HWND left = nullptr;
    HWND right = nullptr;
    HWND edit = nullptr;
};

TEST_F(Pointer, LeaveIsPostedOnceWhenThePointerLeavesTheTrackedWindow)
{
    MoveTo(left, 10, 10);
    MoveTo(left, 50, 50);
    ASSERT_FALSE(Of(left, WM_MOUSEMOVE).empty());
    EXPECT_TRUE(Of(left, WM_MOUSELEAVE).empty());

    MoveTo(right, 10, 10);
    EXPECT_EQ(Of(left, WM_MOUSELEAVE).size(), 1u);
    EXPECT_TRUE(Of(right, WM_MOUSELEAVE).empty());

    MoveOff();
    EXPECT_EQ(Of(right, WM_MOUSELEAVE).size(), 1u);
    // Still one: leaving right must not post a second leave to left, whose request was used up.
    EXPECT_EQ(Of(left, WM_MOUSELEAVE).size(), 1u);
}

TEST_F(Pointer, TrackingAWindowThePointerIsNotOverLeavesAtOnce)
{
    // The pointer is parked away from right, so the request is answered with a posted leave, which
    // the pump delivers.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, right, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    window_test::Pump();
    EXPECT_EQ(Of(right, WM_MOUSELEAVE).size(), 1u);

    MoveTo(left, 10, 10);
    // The move over left has just armed tracking in ProbeProcedure; the cancel withdraws it, so
    // moving on to right brings left no leave.
    track = TRACKMOUSEEVENT{sizeof track, TME_LEAVE | TME_CANCEL, left, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    MoveTo(right, 10, 10);
    EXPECT_TRUE(Of(left, WM_MOUSELEAVE).empty());
}

TEST_F(Pointer, TrackMouseEventRefusesWhatItDoesNotKnow)
{
    // Each call breaks one field and keeps the others valid, so the last error belongs to that
    // field: flags, then size, then window.
    TRACKMOUSEEVENT track{sizeof track, 0x1 /* hover */, left, 0};
    EXPECT_FALSE(TrackMouseEvent(&track));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    track = TRACKMOUSEEVENT{sizeof track - 1, TME_LEAVE, left, 0};
    EXPECT_FALSE(TrackMouseEvent(&track));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    track = TRACKMOUSEEVENT{sizeof track, TME_LEAVE, reinterpret_cast<HWND>(0x7777), 0};
    EXPECT_FALSE(TrackMouseEvent(&track));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Pointer, CaptureTakesTheMouseMessagesOfOtherWindows)
{
    EXPECT_EQ(SetCapture(left), nullptr);
    EXPECT_EQ(GetCapture(), left);
    Press(right, 10, 20);
    const auto pressed = Of(left, WM_LBUTTONDOWN);
    ASSERT_EQ(pressed.size(), 1u);
    // Coordinates are those of the window with the capture: right begins at x = 100, so its point
    // 10 is 110 in left, while y stays 20.
    EXPECT_EQ(GET_X_LPARAM(pressed[0].lParam), 110);
    EXPECT_EQ(GET_Y_LPARAM(pressed[0].lParam), 20);
    EXPECT_TRUE(Of(right, WM_LBUTTONDOWN).empty());

    // Each loser of the capture hears once: left gets the new holder in lParam, and right later
    // gets 0, since ReleaseCapture names no successor.
    EXPECT_EQ(SetCapture(right), left);
    const auto lost = Of(left, WM_CAPTURECHANGED);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(lost[0].lParam), right);

    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    const auto released = Of(right, WM_CAPTURECHANGED);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].lParam, 0);
    Press(right, 10, 20);
    EXPECT_EQ(Of(right, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(Pointer, CaptureEndsWithItsWindow)
{
    SetCapture(right);
    DestroyWindow(right);
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing succeeds even when no window holds the capture.
    EXPECT_TRUE(ReleaseCapture());
}

TEST_F(Pointer, SystemCursorsLoadOnlyByTheirNames)
{
    const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    // Repeated loads give the same handle, which is why the cursor test below can compare
    // GetCursor with a fresh LoadCursorA.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_HAND), hand);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), hand);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(0x400000), IDC_ARROW), nullptr);
    // Null could also mean that no cursor was set before, so the last error is what shows the
    // refusal.
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(0x1234)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Pointer, SetCursorAnswersDecideTheCursorAndTheDefaultShowsTheWindowsOwn)
{
    // Set before the move, because the move is what makes the window system ask for the cursor.
    g_handCursorWindow = left;
    MoveTo(left, 10, 10);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    // The handle alone would not show that the widget on screen changed too.
    EXPECT_EQ(platform::WidgetOfWindow(left)->cursor().shape(), Qt::PointingHandCursor);

    MoveTo(right, 10, 10);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    MoveTo(edit, 10, 10);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));

    // A parent that answers decides for its children.
    HWND inner = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 50, 50, 40, 20, left, nullptr, nullptr, nullptr);
    // An edit placed directly in the parent window showed the I-beam just above; here left is
    // asked first, and its TRUE stops the edit's own choice.
    MoveTo(inner, 10, 10);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
}

} // namespace
