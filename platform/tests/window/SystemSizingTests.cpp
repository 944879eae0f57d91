// The sizes the window system gives top-level windows: told with WM_SIZE once each, with how the window
// is shown; kept to the tracking minimum of WM_GETMINMAXINFO; the bottom-right sizing border a window
// answers WM_NCHITTEST with, dragged with the mouse (the test library's events come through the
// toolkit's window as the window system's do). On a real display under a window manager, a window's
// rectangle holds the frame the manager draws.
#include "window_test_support.h"

#include "testsupport/XDisplay.h"

#include <window_layer.h>
#include <win/window_relations.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Told {
    WPARAM kind;
    int width, height;
    bool zoomed;  // IsZoomed while the window hears it
    bool operator==(const Told&) const = default;
};

std::vector<Told> g_told;
int g_minMaxAsked = 0;
std::vector<UINT> g_pressesSeen;

std::ostream& operator<<(std::ostream& out, const Told& told)
{
    return out << "{kind " << told.kind << ", " << told.width << "x" << told.height << (told.zoomed ? ", zoomed}" : "}");
}

// Tracking minimum 300 x 200; the sizing corner is the 20 pixels before the window's bottom-right edges.
LRESULT CALLBACK SizedWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        g_told.push_back(Told{wParam, LOWORD(lParam), HIWORD(lParam), IsZoomed(window) != FALSE});
        return 0;
    case WM_GETMINMAXINFO:
        ++g_minMaxAsked;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{300, 200};
        return 0;
    case WM_NCHITTEST: {
        RECT frame{};
        GetWindowRect(window, &frame);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (frame.right - at.x < 20 && frame.bottom - at.y < 20 && PtInRect(&frame, at))
            return HTBOTTOMRIGHT;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
        g_pressesSeen.push_back(message);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND MakeSized(DWORD style, int width = 400, int height = 300)
{
    LPCSTR name = window_test::RegisteredClass("SystemSizingWindow", SizedWindow);
    return CreateWindowExA(0, name, "sized", style, 20, 20, width, height, nullptr, nullptr, nullptr, nullptr);
}

QWidget* WidgetOf(HWND window)
{
    return platform::WidgetOfWindow(window);
}

SIZE WindowSize(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// What the frame adds to the client area (the offscreen platform draws a thin one).
SIZE FrameOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    const SIZE whole = WindowSize(window);
    return SIZE{whole.cx - client.right, whole.cy - client.bottom};
}

// WM_SIZE of a restored window of that whole size.
Told RestoredAt(HWND window, int width, int height)
{
    const SIZE frame = FrameOf(window);
    return Told{SIZE_RESTORED, width - static_cast<int>(frame.cx), height - static_cast<int>(frame.cy), false};
}

// Pumps until the widget has taken the window system's change.
void Settle()
{
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents();
        window_test::Pump();
    }
}

class SystemSizing : public testing::Test {
protected:
    void SetUp() override
    {
        window = MakeSized(WS_OVERLAPPEDWINDOW);
        ShowWindow(window, SW_SHOW);
        Settle();
        g_told.clear();
        g_pressesSeen.clear();
    }
    void TearDown() override { DestroyWindow(window); }

    HWND window = nullptr;
};

TEST_F(SystemSizing, EachSizeAndStateTheWindowSystemGivesIsToldOnce)
{
    QWindow* shown = WidgetOf(window)->windowHandle();
    ASSERT_NE(shown, nullptr);
    const QSize screen = shown->screen()->availableSize();
    const SIZE frame = FrameOf(window);
    // The window manager keeps to the minimum too: the client area of a window of that size.
    EXPECT_EQ(WidgetOf(window)->minimumSize(), QSize(300 - frame.cx, 200 - frame.cy));
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<Told> told;
    };
    const Step steps[] = {
        {"a client size set from outside", [&] { shown->resize(640, 480); }, {{SIZE_RESTORED, 640, 480, false}}},
        {"the same size again", [&] { shown->resize(640, 480); }, {}},
        {"a size below the tracking minimum, put back to it", [&] { shown->resize(100, 80); },
         {RestoredAt(window, 300, 200)}},
        {"maximised", [&] { shown->showMaximized(); },
         {{SIZE_MAXIMIZED, screen.width() - static_cast<int>(frame.cx), screen.height() - static_cast<int>(frame.cy), true}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        g_told.clear();
        step.change();
        Settle();
        EXPECT_EQ(g_told, step.told);
    }
    // Restored, at the size the window system gives back.
    g_told.clear();
    shown->showNormal();
    Settle();
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(g_told, (std::vector<Told>{{SIZE_RESTORED, client.right, client.bottom, false}}));
}

TEST(SystemSizingLimits, SetWindowPosKeepsToTheMinimumOfAWindowWithASizingBorder)
{
    const struct {
        const char* what;
        DWORD style;
        SIZE size;
        bool asked;
    } cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, {300, 200}, true},
        {"popup with a sizing border", WS_POPUP | WS_CAPTION | WS_THICKFRAME, {300, 200}, true},
        {"popup without one", WS_POPUP | WS_CAPTION, {100, 80}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = MakeSized(c.style);
        g_minMaxAsked = 0;
        EXPECT_TRUE(SetWindowPos(window, nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER));
        EXPECT_EQ(WindowSize(window).cx, c.size.cx);
        EXPECT_EQ(WindowSize(window).cy, c.size.cy);
        EXPECT_EQ(g_minMaxAsked > 0, c.asked);
        DestroyWindow(window);
    }
}

// The window's popup with a 15 x 15 static in its bottom-right corner, as a size grip is made.
class SizingCorner : public testing::Test {
protected:
    void SetUp() override
    {
        window = MakeSized(WS_POPUP | WS_CAPTION | WS_THICKFRAME);
        grip = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 385, 285, 15, 15, window, nullptr, nullptr, nullptr);
        ShowWindow(window, SW_SHOW);
        Settle();
        g_told.clear();
        g_pressesSeen.clear();
    }
    void TearDown() override { DestroyWindow(window); }

    // Presses at the point of `on`, then (while the press's sizing runs) moves by each step and ends
    // with `last`: a release, or a key.
    void Drag(HWND on, QPoint at, const std::vector<QPoint>& moves, const std::function<void()>& last)
    {
        QWidget* top = WidgetOf(window);
        const QPoint start = top->mapFromGlobal(WidgetOf(on)->mapToGlobal(at));
        QTest::mousePress(WidgetOf(on), Qt::LeftButton, Qt::NoModifier, at);
        QTimer::singleShot(0, [=] {
            for (const QPoint& move : moves)
                QTest::mouseMove(top, start + move);
            last();
        });
        Settle();
    }

    void Release(QPoint at) { QTest::mouseRelease(WidgetOf(window), Qt::LeftButton, Qt::NoModifier, at); }

    HWND window = nullptr;
    HWND grip = nullptr;
};

TEST_F(SizingCorner, DraggingTheCornerSizesTheWindowWithThePointer)
{
    Drag(grip, QPoint(7, 7), {QPoint(30, 10), QPoint(120, 70)}, [this] { Release(QPoint(512, 362)); });
    EXPECT_EQ(WindowSize(window).cx, 520);
    EXPECT_EQ(WindowSize(window).cy, 370);
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back(), RestoredAt(window, 520, 370));
    EXPECT_TRUE(g_pressesSeen.empty()) << "the press on the sizing border came as a client press";
    EXPECT_EQ(GetCapture(), nullptr);

    // Below the tracking minimum the corner stops at it; the window's own corner outside the grip sizes too.
    Drag(window, QPoint(515, 365), {QPoint(-400, -300)}, [this] { Release(QPoint(115, 65)); });
    EXPECT_EQ(WindowSize(window).cx, 300);
    EXPECT_EQ(WindowSize(window).cy, 200);
}

TEST_F(SizingCorner, EscapePutsTheFirstSizeBack)
{
    Drag(grip, QPoint(7, 7), {QPoint(50, 50)}, [this] {
        QTest::keyClick(WidgetOf(window), Qt::Key_Escape);
        Release(QPoint(450, 350));
    });
    EXPECT_EQ(WindowSize(window).cx, 400);
    EXPECT_EQ(WindowSize(window).cy, 300);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SizingCorner, APressElsewhereOrOnAStaticThatNotifiesIsTheClients)
{
    HWND link = CreateWindowExA(0, "Static", "link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 390, 290, 10, 10, window,
                                nullptr, nullptr, nullptr);
    Settle();
    QTest::mouseClick(WidgetOf(window), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseClick(WidgetOf(link), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Settle();
    EXPECT_EQ(WindowSize(window).cx, 400);
    EXPECT_EQ(WindowSize(window).cy, 300);
    EXPECT_EQ(g_pressesSeen, (std::vector<UINT>{WM_LBUTTONDOWN}));
    // The pointer over the corner shows the sizing cursor.
    QTest::mouseMove(WidgetOf(grip), QPoint(2, 2));
    Settle();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZENWSE));
}

// On a display with a window manager (run by the test below): a window's rectangle is its frame's.
TEST(SystemSizingOnAWindowManager, DISABLED_AWindowsRectangleHoldsItsFrame)
{
    HWND first = MakeSized(WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(SetWindowPos(first, nullptr, 40, 30, 640, 480, SWP_NOZORDER));
    ShowWindow(first, SW_SHOW);
    RECT client{};
    const auto framed = [&] {
        GetClientRect(first, &client);
        return client.bottom != 0 && WindowSize(first).cy > client.bottom;
    };
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            Settle();
            return framed();
        },
        std::chrono::seconds(20)))
        << "no frame came";
    // Sized before its frame was drawn, the window keeps its whole size: the client gives way.
    EXPECT_EQ(WindowSize(first).cx, 640);
    EXPECT_EQ(WindowSize(first).cy, 480);
    const int frameWidth = 640 - client.right, frameHeight = 480 - client.bottom;
    EXPECT_GT(frameHeight, 0);
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back(), (Told{SIZE_RESTORED, client.right, client.bottom, false}));
    RECT rect{};
    GetWindowRect(first, &rect);
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    // Sized from outside below its minimum, as the window manager sizes it for a person, the whole
    // window stops at the minimum: the limits the manager keeps count the frame drawn after them.
    testsupport::RunToEnd({"xdotool", "windowsize", std::to_string(WidgetOf(first)->winId()), "10", "10"}, {});
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] {
            Settle();
            return WindowSize(first).cx == 300 && WindowSize(first).cy == 200;
        },
        std::chrono::seconds(20)))
        << WindowSize(first).cx << "x" << WindowSize(first).cy;
    // A size set now is the whole window's.
    ASSERT_TRUE(SetWindowPos(first, nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER));
    GetClientRect(first, &client);
    EXPECT_EQ(client.right, 700 - frameWidth);
    EXPECT_EQ(client.bottom, 520 - frameHeight);
    // A window sized before it is shown takes the frame the last one got.
    HWND second = MakeSized(WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(SetWindowPos(second, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER));
    GetClientRect(second, &client);
    EXPECT_EQ(client.right, 500 - frameWidth);
    EXPECT_EQ(client.bottom, 400 - frameHeight);
    DestroyWindow(second);
    DestroyWindow(first);
}

TEST(SystemSizingOnAWindowManager, AWindowsRectangleHoldsItsFrame)
{
    if (!testsupport::WindowManager::Installed())
        GTEST_SKIP() << "openbox is not installed (debian-packages.txt lists it)";
    testsupport::XvfbDisplay display;
    ASSERT_FALSE(display.Name().empty());
    char folder[] = "/tmp/system-sizing-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string ready = std::string(folder) + "/openbox.ready";
    testsupport::WindowManager manager(display, ready);
    ASSERT_TRUE(manager.Up());
    char program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, program, MAX_PATH), 0u);
    const std::string output = testsupport::RunToEnd(
        {program, "--gtest_also_run_disabled_tests", "--gtest_filter=SystemSizingOnAWindowManager.DISABLED_*"},
        {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb", "LSAN_OPTIONS=suppressions=" TESTSUPPORT_WINDOW_SYSTEM_SUPPRESSIONS});
    unlink(ready.c_str());
    rmdir(folder);
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

} // namespace
