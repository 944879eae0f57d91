// Where the focus goes back to: a top-level window that held it gives it back to its owner, to the
// window that had it there last; the window system activating a window does not move it away from
// where the layer keeps it; a focus window that is enabled takes the toolkit's focus.
#include "window_test_support.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace {

// A main window with a page of two buttons, and a window owned by that page (as an editor that a
// list page opens) with an edit.
class FocusReturn : public testing::Test {
protected:
    void SetUp() override
    {
        page = main.Child("Static", WS_CHILD | WS_VISIBLE, 1);
        first = Button(page, 2);
        second = Button(page, 3);
        ShowWindow(main.window, SW_SHOW);
        owned = Owned(page);
        edit = GetWindow(owned, GW_CHILD);
        window_test::Pump();
    }

    static HWND Button(HWND parent, int id)
    {
        return CreateWindowExA(0, "Button", "B", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 20 * id, 60, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // A shown top-level window owned by `owner` (a child window stands for its top-level window).
    static HWND Owned(HWND owner)
    {
        HWND window = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 60, owner, nullptr,
                                      nullptr, nullptr);
        CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 80, 20, window, nullptr, nullptr,
                        nullptr);
        return window;
    }

    window_test::Recorder main;
    HWND page = nullptr, first = nullptr, second = nullptr, owned = nullptr, edit = nullptr;
};

TEST_F(FocusReturn, AWindowThatHeldTheFocusGivesItBackWhereItWasInItsOwner)
{
    SetFocus(second);
    SetFocus(edit);
    // A window owned by the owned one: closing it gives the focus back to that one's edit.
    HWND inner = Owned(edit);
    SetFocus(GetWindow(inner, GW_CHILD));
    EXPECT_TRUE(DestroyWindow(inner));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(DestroyWindow(owned));
    EXPECT_EQ(GetFocus(), second);
    // A window that did not hold the focus leaves it where it is.
    HWND other = Owned(page);
    SetFocus(first);
    EXPECT_TRUE(DestroyWindow(other));
    EXPECT_EQ(GetFocus(), first);
}

TEST_F(FocusReturn, ActivationKeepsTheLayersFocusOrGivesBackTheWindowsLastOne)
{
    SetFocus(second);
    SetFocus(edit);
    // The toolkit hands the main window's activation to a widget of its choice.
    QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(platform::WidgetOfWindow(first), &activated);
    EXPECT_EQ(GetFocus(), second);
    QApplication::sendEvent(platform::WidgetOfWindow(first), &activated);
    EXPECT_EQ(GetFocus(), second);  // already in the window: it stays
    DestroyWindow(owned);
}

TEST_F(FocusReturn, TheFocusWindowTakesTheToolkitsFocusOnceEnabled)
{
    SetFocus(second);
    EnableWindow(second, FALSE);
    SetFocus(first);
    SetFocus(second);  // the toolkit gives a disabled widget no focus
    QWidget* widget = platform::WidgetOfWindow(second);
    EXPECT_EQ(GetFocus(), second);
    EXPECT_NE(widget->window()->focusWidget(), widget);
    EnableWindow(second, TRUE);
    EXPECT_EQ(widget->window()->focusWidget(), widget);
    DestroyWindow(owned);
}

} // namespace
