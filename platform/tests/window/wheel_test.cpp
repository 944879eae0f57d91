// The wheel of each control class, turned with the pointer over the control: it goes to the window
// with the focus; a control that uses it (a focused combo box, a tree, list or rich edit whose vertical
// bar shows) keeps it, any other one hands it up to its parent, as DefWindowProc does.
#include "window_test_support.h"

#include <richedit.h>
#include <window_layer.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts wheel messages that reach the host. The window procedure has no other way to report to
// the test, which sets this to zero just before it turns the wheel.
int g_hostWheels = 0;

// Counts the message and still passes it on, so the host behaves like a plain window for
// everything, the wheel included.
LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEWHEEL)
        ++g_hostWheels;
    return DefWindowProcA(window, message, wParam, lParam);
}

// All controls take the same place, from x 10 to 210, which keeps them clear of the edit at x 250
// that holds the focus in some cases.
HWND Control(HWND host, LPCSTR className, DWORD style, int height = 100)
{
    return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, 10, 200, height, host,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
}

HWND ComboOfThree(HWND host, DWORD kind)
{
    // For a combo box the height includes the dropped list, hence more than the closed box needs.
    HWND combo = Control(host, "ComboBox", kind | CBS_HASSTRINGS, 120);
    for (const char* item : {"one", "two", "three"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Starts at the first entry, so that turning the wheel down has a next entry to move to.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    return combo;
}

// The number of items decides whether the vertical bar shows: 40 overflow a control 100 pixels
// high, 2 do not.
HWND TreeOf(HWND host, int items)
{
    HWND tree = Control(host, WC_TREEVIEWA, WS_VSCROLL | TVS_HASBUTTONS);
    for (int i = 0; i < items; ++i) {
        const std::string text = "item " + std::to_string(i);
        TVINSERTSTRUCTA insert{};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        // The string lives only for this pass of the loop, which is enough because the tree keeps
        // its own copy of the text.
        insert.item.pszText = const_cast<LPSTR>(text.c_str());
        TreeView_InsertItem(tree, &insert);
    }
    return tree;
}

HWND ListOfRows(HWND host)
{
    HWND list = Control(host, WC_LISTVIEWA, LVS_REPORT);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 150;
    column.pszText = const_cast<LPSTR>("Name");
    // Report view shows rows through its columns, so a column is needed before the rows are added.
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 40; ++i) {
        const std::string text = "row " + std::to_string(i);
        LVITEMA row{};
        row.mask = LVIF_TEXT;
        row.iItem = i;
        row.pszText = const_cast<LPSTR>(text.c_str());
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row));
    }
    return list;
}

HWND RichEditOfLines(HWND host)
{
    // Loading the library registers the rich edit class; it must come before the control is
    // created.
    LoadLibraryA("riched20.dll");
    HWND edit = Control(host, RICHEDIT_CLASSA, WS_VSCROLL | ES_MULTILINE | ES_READONLY);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // Sixty lines are far more than fit in 100 pixels, so there is something to scroll.
    SetWindowTextA(edit, text.c_str());
    return edit;
}

HWND TabsOfThree(HWND host)
{
    HWND tabs = Control(host, WC_TABCONTROLA, 0, 30);
    for (const char* caption : {"A", "B", "C"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(caption);
        // The current count is used as the index, so each tab goes to the end and the order is A,
        // B, C.
        SendMessageA(tabs, TCM_INSERTITEMA, SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
    }
    return tabs;
}

// What the wheel may change: a selection, or how far the content has scrolled.
LRESULT ComboSelection(HWND combo) { return SendMessageA(combo, CB_GETCURSEL, 0, 0); }
LRESULT TabSelection(HWND tabs) { return SendMessageA(tabs, TCM_GETCURSEL, 0, 0); }
// Measures scrolling by the top of the first item, which moves up as the content scrolls down. The
// tree must not be empty, because the root item's handle is what the rectangle is asked for.
LRESULT FirstItemTop(HWND tree)
{
    RECT rect{};
    *reinterpret_cast<HTREEITEM*>(&rect) = TreeView_GetRoot(tree);
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    return rect.top;
}
LRESULT TopRow(HWND list) { return SendMessageA(list, LVM_GETTOPINDEX, 0, 0); }
LRESULT FirstLine(HWND edit) { return SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0); }
// For a control without anything the wheel could move. Before and after are equal, so such a case
// must expect no change.
LRESULT NoState(HWND) { return 0; }

// One row of the table: how to build the control, where the focus is, what to measure and what to
// expect. In every row exactly one of changes and passedOn is true: the wheel is either used by
// the control or handed up.
struct WheelCase {
    const char* name;
    HWND (*make)(HWND host);
    bool focused;           // the control has the focus; otherwise an edit beside it has
    LRESULT (*state)(HWND control);
    bool changes;           // the control's state moves
    bool passedOn;          // the host hears the wheel
};

// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores. The lambdas capture nothing, which lets them convert to the plain function pointer
// of make.
const WheelCase kCases[] = {
    {"DropListFocused", [](HWND host) { return ComboOfThree(host, CBS_DROPDOWNLIST); }, true, ComboSelection, true, false},
    {"DropListUnderThePointerOnly", [](HWND host) { return ComboOfThree(host, CBS_DROPDOWNLIST); }, false, ComboSelection,
     false, true},
    {"EditableComboFocused", [](HWND host) { return ComboOfThree(host, CBS_DROPDOWN); }, true, ComboSelection, true, false},
    {"EditableComboUnderThePointerOnly", [](HWND host) { return ComboOfThree(host, CBS_DROPDOWN); }, false, ComboSelection,
     false, true},
    {"EditFocused", [](HWND host) { return Control(host, "Edit", ES_AUTOHSCROLL, 24); }, true, NoState, false, true},
    {"TreeWithItsBarFocused", [](HWND host) { return TreeOf(host, 40); }, true, FirstItemTop, true, false},
    {"TreeWithItsBarUnderThePointerOnly", [](HWND host) { return TreeOf(host, 40); }, false, FirstItemTop, false, true},
    {"TreeWithoutBarFocused", [](HWND host) { return TreeOf(host, 2); }, true, FirstItemTop, false, true},
    {"ListWithItsBarFocused", ListOfRows, true, TopRow, true, false},
    {"RichEditWithItsBarFocused", RichEditOfLines, true, FirstLine, true, false},
    {"RichEditWithItsBarUnderThePointerOnly", RichEditOfLines, false, FirstLine, false, true},
    {"TabsFocused", TabsOfThree, true, TabSelection, false, true},
};

// The members build on each other in the order of declaration: the host needs the top window, the
// edit needs the host. The counting host sits between control and top window, so a wheel handed up
// passes through it.
class Wheel : public testing::TestWithParam<WheelCase> {
protected:
    window_test::Recorder top{400, 300};
    HWND host = CreateWindowExA(0, window_test::RegisteredClass("WheelHost", HostProcedure), "", WS_CHILD | WS_VISIBLE,
                                0, 0, 400, 300, top.window, nullptr, nullptr, nullptr);
    HWND beside = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 250, 10, 100, 24, host, nullptr,
                                  nullptr, nullptr);
};

TEST_P(Wheel, GoesToTheFocusWindowAndOnUpUnlessTheControlUsesIt)
{
    HWND control = GetParam().make(host);
    ShowWindow(top.window, SW_SHOW);
    SetFocus(GetParam().focused ? control : beside);
    // Focus changes and layout are finished before the state is read, so that they are not
    // mistaken for an effect of the wheel.
    window_test::Pump();
    const LRESULT before = GetParam().state(control);
    g_hostWheels = 0;
    QWidget* widget = platform::WidgetOfWindow(control);
    // The point (20, 12) lies inside even the lowest control, the edit that is 24 high.
    const QPoint screen = widget->mapToGlobal(QPoint(20, 12));
    // A negative vertical angle of one WHEEL_DELTA is a single notch towards the user, which
    // scrolls down or selects the next entry.
    QWheelEvent down(QPointF(20, 12), screen, QPoint(), QPoint(0, -WHEEL_DELTA), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    // The event is sent to the widget under the pointer in every case, focused or not. Finding the
    // window with the focus is left to the code under test.
    QApplication::sendEvent(widget, &down);
    window_test::Pump();
    EXPECT_EQ(GetParam().state(control) != before, GetParam().changes);
    // Compared with exactly 1, so a wheel that reached the host twice would fail too.
    EXPECT_EQ(g_hostWheels, GetParam().passedOn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(ControlClasses, Wheel, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
