// Mouse input on the window system's path (the test library's events enter through the toolkit's
// window as the window system's do): the messages wait in the thread's queue, where the loop and its
// hooks take them; a button clicks inside its WM_LBUTTONUP, between what a handler in front of it does,
// and only when released over it; check boxes toggle; a second click is a double click only for classes
// that take them; the wheel goes to the focus window, wherever the pointer is, and on up its parents;
// a press into a window that was not active asks WM_MOUSEACTIVATE first; a click's focus comes after
// the keys typed before it.
#include "window_test_support.h"

#include <window_layer.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Feeds Qt mouse, key and wheel events to widgets or their top-level window and checks the Win32
// messages that come out. The events only fill the queue; the window procedures see them when
// Pump, or a dialog's own loop, takes them, so many tests check the state both before and after
// the pump. Replacement procedures and a hook write what they see into vectors at file level.
// These outlive a single test, so they are cleared after the windows are set up and before the
// input.
std::vector<std::string> g_steps;
// StepRecorder passes every message on to this procedure, so it has to be set before a message
// reaches the replaced button.
WNDPROC g_buttonProcedure = nullptr;
// A window procedure has no access to the fixture; SetUp points this at the current test's parent
// so that the click count can be read from inside one.
const window_test::Recorder* g_recorder = nullptr;

std::string Clicks()
{
    return std::to_string(g_recorder->CommandCodes().size());
}

// In front of the button: each step with the number of clicks its parent has seen by then.
LRESULT CALLBACK StepRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* name = message == WM_LBUTTONDOWN ? "down" : message == WM_LBUTTONUP ? "up" : nullptr;
    if (name)
        g_steps.push_back(std::string(name) + " before, clicks " + Clicks());
    // The count is read on both sides of this call, so a rise between the two entries shows that
    // the button sent its click while handling this very message.
    const LRESULT result = CallWindowProcA(g_buttonProcedure, window, message, wParam, lParam);
    if (name)
        g_steps.push_back(std::string(name) + " after, clicks " + Clicks());
    return result;
}

class RealMouse : public testing::Test {
protected:
    void SetUp() override
    {
        g_steps.clear();
        g_recorder = &parent;
        ShowWindow(parent.window, SW_SHOW);
    }

    HWND Shown(HWND window)
    {
        // Creating and showing a window can itself send notices; pumping and then clearing leaves
        // only what the test causes. With several windows it is enough to wrap the last one
        // created.
        window_test::Pump();
        parent.notices.clear();
        return window;
    }

    static QWidget* Widget(HWND window) { return platform::WidgetOfWindow(window); }

    window_test::Recorder parent;
};

TEST_F(RealMouse, AButtonClicksInsideItsReleaseBetweenTheStepsOfAHandlerInFrontOfIt)
{
    HWND button = Shown(parent.Child("Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 7, "Press", 80, 24));
    // SetWindowLongPtrA returns the procedure it replaces. Nothing is pumped before the
    // assignment, so StepRecorder finds it in place for the click.
    g_buttonProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StepRecorder)));
    QTest::mouseClick(Widget(button), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    window_test::Pump();
    // The count is 0 in the first three entries and 1 in the last: the click falls inside the call
    // for WM_LBUTTONUP, neither at the press nor after the release has been handled.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"down before, clicks 0", "down after, clicks 0", "up before, clicks 0",
                                                 "up after, clicks 1"}));
    EXPECT_EQ(parent.CommandCodes(), (std::vector<WORD>{BN_CLICKED}));
    // Gives the button its own procedure back before the fixture goes, so its last messages bypass
    // StepRecorder.
    SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_buttonProcedure));
}

TEST_F(RealMouse, AButtonLooksPressedWhileHeldAndClicksOnlyWhenReleasedOverIt)
{
    HWND button = Shown(parent.Child("Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 7, "Press", 80, 24));
    QTest::mousePress(Widget(button), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);  // not before the loop takes the press
    window_test::Pump();
    EXPECT_TRUE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // The capture is what brings the button the moves outside it: x = 150 is beyond its width of
    // 80, and without them it could not stop looking pressed.
    EXPECT_EQ(GetCapture(), button);
    QTest::mouseMove(Widget(button), QPoint(150, 10));
    window_test::Pump();
    EXPECT_FALSE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // Coming back over the button while still holding presses it again, so the look follows the
    // pointer until the release.
    QTest::mouseMove(Widget(button), QPoint(12, 12));
    window_test::Pump();
    EXPECT_TRUE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    QTest::mouseMove(Widget(button), QPoint(150, 10));
    // The release outside still reaches the button through the capture. It ends the capture and
    // the pressed look, but sends no command.
    QTest::mouseRelease(Widget(button), Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    window_test::Pump();
    EXPECT_FALSE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(parent.CommandCodes().empty());
}

TEST_F(RealMouse, ACheckBoxTogglesOnEachClickAndTellsItsParent)
{
    HWND box = Shown(parent.Child("Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, "Tick", 120, 24));
    QTest::mouseClick(Widget(box), Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
    window_test::Pump();
    // BS_AUTOCHECKBOX changes its own state, so the check flips although the parent does nothing
    // but record the notice.
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), box);
    QTest::mouseClick(Widget(box), Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
    window_test::Pump();
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // One BN_CLICKED for each click, for unticking as well as for ticking.
    EXPECT_EQ(parent.CommandCodes(), (std::vector<WORD>{BN_CLICKED, BN_CLICKED}));
}

// Keys the window system gave the first edit, then a click on the second, all before the loop takes any:
// as on Windows the keys go where the focus was, and the focus moves when the press's turn comes.
TEST_F(RealMouse, KeysTypedBeforeAClickGoWhereTheFocusWasAndTheClickFocusesInItsTurn)
{
    HWND first = parent.Child("Edit", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, "", 80, 24);
    HWND second = Shown(CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 40, 80, 24, parent.window,
                                        nullptr, nullptr, nullptr));
    SetFocus(first);
    window_test::Pump();
    // They come to 13 and 11 and travel as the native scan code, beside the Qt key and the text.
    constexpr quint32 kKeyCodeOf4 = 5 + 8, kKeyCodeOf2 = 3 + 8;  // the kernel's key numbers plus 8
    for (const auto& [key, code, text] : {std::tuple{Qt::Key_4, kKeyCodeOf4, u"4"}, std::tuple{Qt::Key_2, kKeyCodeOf2, u"2"}})
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // Press and release of 4, then of 2, are all queued before the click; the native
            // virtual key and modifiers stay 0.
            QKeyEvent event(type, key, Qt::NoModifier, code, 0, 0, QString::fromStdU16String(text));
            QApplication::sendEvent(Widget(first), &event);
        }
    QTest::mouseClick(Widget(second), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The click is queued but not yet taken, so the focus has not moved.
    EXPECT_EQ(GetFocus(), first);
    window_test::Pump();
    // Had the click moved the focus on arrival, the digits still waiting would have landed in the
    // second edit.
    EXPECT_EQ(window_test::TextOf(first), "42");
    EXPECT_EQ(window_test::TextOf(second), "");
    EXPECT_EQ(GetFocus(), second);
}

// One mouse message as it reached MouseRecorder, with the parameters kept so that tests can check
// wheel distance and position.
struct MouseStep {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<MouseStep> g_mouse;

LRESULT CALLBACK MouseRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The range starts just after WM_MOUSEMOVE, so moves that come along do not disturb the exact
    // sequences the tests compare. It takes in double clicks and the wheel.
    if (message >= WM_LBUTTONDOWN && message <= WM_MOUSEWHEEL)
        g_mouse.push_back(MouseStep{window, message, wParam, lParam});
    // The default handling of WM_MOUSEWHEEL passes it to the parent window, which is how a wheel
    // message climbs.
    return DefWindowProcA(window, message, wParam, lParam);
}

// Keeps only the kinds, in order of arrival, so that a whole sequence can be compared at once.
std::vector<UINT> MessagesOf(HWND window)
{
    std::vector<UINT> messages;
    for (const MouseStep& step : g_mouse)
        if (step.window == window)
            messages.push_back(step.message);
    return messages;
}

HWND WindowOfClass(HWND parent, const char* name, UINT style, int x)
{
    // A class is registered once per process and its name remembered across tests. The style
    // therefore counts only on the first call with a name; later calls have to pass the same one.
    static std::vector<std::string> registered;
    if (std::find(registered.begin(), registered.end(), name) == registered.end()) {
        WNDCLASSA windowClass{};
        windowClass.style = style;
        windowClass.lpfnWndProc = MouseRecorder;
        windowClass.lpszClassName = name;
        RegisterClassA(&windowClass);
        registered.push_back(name);
    }
    return CreateWindowExA(0, name, "", WS_CHILD | WS_VISIBLE, x, 0, 100, 100, parent, nullptr, nullptr, nullptr);
}

TEST_F(RealMouse, ASecondClickIsADoubleClickOnlyForAClassThatTakesThem)
{
    HWND taking = Shown(WindowOfClass(parent.window, "TakesDoubleClicks", CS_DBLCLKS, 0));
    // At x = 150 it clears the first window, which is 100 wide.
    HWND plain = Shown(WindowOfClass(parent.window, "TakesNoDoubleClicks", 0, 150));
    g_mouse.clear();
    // A double click as the window system's events give it: press, release, double click, release.
    for (HWND window : {taking, plain})
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // Qt reports the buttons held after the event, so the left button is down for a press
            // or double click and no button is down for a release.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(20, 20), Widget(window)->mapToGlobal(QPointF(20, 20)), Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(Widget(window), &event);
        }
    window_test::Pump();
    const std::vector<UINT> twice{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    EXPECT_EQ(MessagesOf(taking), twice);
    // Both windows got the same four events. Without CS_DBLCLKS the third arrives as an ordinary
    // press, so no click is lost.
    EXPECT_EQ(MessagesOf(plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(RealMouse, TheWheelGoesToTheFocusWindowAndUpItsParentsWhereverThePointerIs)
{
    HWND outer = Shown(WindowOfClass(parent.window, "TakesDoubleClicks", CS_DBLCLKS, 0));
    // The focus goes to a static control that does not record; a wheel message seen by outer must
    // have climbed from it.
    HWND inner = CreateWindowExA(0, "Static", "text", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, outer, nullptr, nullptr, nullptr);
    HWND underPointer = Shown(WindowOfClass(parent.window, "TakesNoDoubleClicks", 0, 150));
    SetFocus(inner);
    window_test::Pump();
    g_mouse.clear();
    QWidget* widget = Widget(underPointer);
    // WM_MOUSEWHEEL carries screen coordinates in lParam, unlike the button messages, which use
    // client coordinates.
    const QPoint screen = widget->mapToGlobal(QPoint(5, 5));
    // An angle of -120 is one notch towards the user and should arrive as -WHEEL_DELTA.
    QWheelEvent wheel(QPointF(5, 5), screen, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // The event enters at the widget under the pointer, so the empty list for that window shows
    // that it was sent on to the focus.
    QApplication::sendEvent(widget, &wheel);
    window_test::Pump();
    EXPECT_TRUE(MessagesOf(underPointer).empty());
    ASSERT_EQ(MessagesOf(outer), (std::vector<UINT>{WM_MOUSEWHEEL}));
    // Index 0 is the message of outer: it got exactly one and underPointer got none.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(g_mouse[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_X_LPARAM(g_mouse[0].lParam), screen.x());
    EXPECT_EQ(GET_Y_LPARAM(g_mouse[0].lParam), screen.y());
}

std::vector<MSG> g_taken;

LRESULT CALLBACK TakenRecorder(int code, WPARAM removed, LPARAM lParam)
{
    const MSG& message = *reinterpret_cast<const MSG*>(lParam);
    // A WH_GETMESSAGE hook is also called for peeks that leave the message queued; testing for
    // PM_REMOVE counts each message once. A negative code must not be processed. Moves are in
    // range here, so one taken with the click would break the count of two.
    if (code >= 0 && removed == PM_REMOVE && message.message >= WM_MOUSEMOVE && message.message <= WM_MOUSEWHEEL)
        g_taken.push_back(message);
    return 0;
}

TEST_F(RealMouse, AClickWaitsInTheQueueWhereTheHooksAndTheLoopTakeIt)
{
    HWND window = Shown(WindowOfClass(parent.window, "TakesDoubleClicks", CS_DBLCLKS, 0));
    g_mouse.clear();
    g_taken.clear();
    // Installed before the click, so that it sees both messages leave the queue.
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, TakenRecorder, nullptr, 0);
    QTest::mouseClick(Widget(window), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_TRUE(g_mouse.empty());
    MSG peeked{};
    // PM_NOREMOVE looks without taking: the press stays queued and the pump below still delivers
    // it to the window.
    ASSERT_TRUE(PeekMessageA(&peeked, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
    EXPECT_EQ(GET_X_LPARAM(peeked.lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(peeked.lParam), 40);
    window_test::Pump();
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(MessagesOf(window), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    ASSERT_EQ(g_taken.size(), 2u);
    EXPECT_EQ(g_taken[0].hwnd, window);
    EXPECT_EQ(g_taken[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    // pt holds the screen position, while the lParam checked above holds the same point, (30, 40),
    // in client coordinates.
    EXPECT_EQ(g_taken[0].pt.x, Widget(window)->mapToGlobal(QPoint(30, 40)).x());
    EXPECT_EQ(g_taken[1].message, static_cast<UINT>(WM_LBUTTONUP));
}

std::vector<MSG> g_activations;

LRESULT CALLBACK ActivationRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // MSG serves only as a record here; its time and point stay zero.
    if (message == WM_MOUSEACTIVATE)
        g_activations.push_back(MSG{window, message, wParam, lParam, 0, {}});
    // The default handling asks the parent before it answers, so one press on the child is logged
    // for the child and then for its top-level window.
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(RealMouse, APressIntoAnotherTopLevelWindowAsksItAndItsParentsFirst)
{
    HWND other = CreateWindowExA(0, window_test::RegisteredClass("ActivationProbe", ActivationRecorder), "", WS_OVERLAPPED,
                                 450, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // The class can be named directly because the creation above has registered it.
    HWND child = CreateWindowExA(0, "ActivationProbe", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, other, nullptr,
                                 nullptr, nullptr);
    HWND button = Shown(parent.Child("Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 9, "Here", 80, 24));
    ShowWindow(other, SW_SHOW);
    // Comes after showing the other window, which may have become active; focus in the button
    // makes the first window active again, so the click has something to ask about.
    SetFocus(button);
    window_test::Pump();
    g_activations.clear();
    // Through the top-level window, as the window system's clicks come.
    QWindow* top = Widget(other)->windowHandle();
    // The click enters at the top-level window, so the child's point (20, 20) is converted to that
    // window's coordinates.
    const QPoint inChild = Widget(child)->mapTo(Widget(other), QPoint(20, 20));
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, inChild);
    window_test::Pump();
    ASSERT_EQ(g_activations.size(), 2u);
    EXPECT_EQ(g_activations[0].hwnd, child);
    EXPECT_EQ(g_activations[1].hwnd, other);
    for (const MSG& asked : g_activations) {
        // Both questions name the same top-level window as the one to activate; lParam packs the
        // hit test result with the mouse message that caused them.
        EXPECT_EQ(reinterpret_cast<HWND>(asked.wParam), other);
        EXPECT_EQ(asked.lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    }
    // Once active, a press asks nothing.
    SetFocus(child);
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, inChild);
    window_test::Pump();
    EXPECT_EQ(g_activations.size(), 2u);
    // This window has no parent, so the fixture's parent does not take it along.
    DestroyWindow(other);
}

// A dialog of one OK button (id IDOK), in template bytes.
std::vector<WORD> OkButtonDialog()
{
    std::vector<WORD> words;
    // Writes the low word first, as a DWORD lies in memory on a little-endian machine: 0x00010002
    // becomes 2, 1.
    auto put32 = [&](DWORD value) {
        words.push_back(static_cast<WORD>(value & 0xFFFF));
        words.push_back(static_cast<WORD>(value >> 16));
    };
    put32(WS_POPUP | WS_CAPTION | WS_VISIBLE);
    put32(0);
    words.insert(words.end(), {1, 0, 0, 100, 40, 0, 0, 0});  // one item, position and size, no menu, class, title
    // Each item must start on a DWORD boundary. The header is 4 + 8 = 12 words, so nothing is
    // added now; a title of another length could make it odd.
    if (words.size() % 2)
        words.push_back(0);
    put32(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    put32(0);
    // Position (5, 5), size 60 by 14, then the id. 0xFFFF says that a predefined class follows by
    // number, and 0x0080 is the button; the two zeros are an empty title and no creation data.
    words.insert(words.end(), {5, 5, 60, 14, IDOK, 0xFFFF, 0x0080, 0, 0});
    return words;
}

INT_PTR CALLBACK ClickedDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        // The click comes while the loop waits for messages; a posted command ends a loop that stays.
        QTimer::singleShot(0, [dialog] {
            QTest::mouseClick(platform::WidgetOfWindow(GetDlgItem(dialog, IDOK)), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        });
        // After ten seconds this ends the dialog with 99 instead of IDOK, so a loop that missed
        // the click fails the test rather than hanging it.
        QTimer::singleShot(10000, [dialog] { PostMessageA(dialog, WM_COMMAND, 99, 0); });
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // The command's id becomes the result of DialogBoxIndirectParamA: IDOK from the click, 99
        // from the timer.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

TEST(RealMouseDialog, AClickThatEndsAModalDialogEndsItsLoop)
{
    const std::vector<WORD> bytes = OkButtonDialog();
    // The dialog ends while its button's release is being handled, so the loop has to notice
    // without waiting for another message. The template in `bytes` stays alive until the call
    // returns.
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr, ClickedDialog, 0),
              IDOK);
}

} // namespace
