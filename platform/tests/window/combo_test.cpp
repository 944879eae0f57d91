// The combo box: its list by messages, the child edit of an editable combo and the notifications; keys
// and clicks as the window system gives them, with the combo's parent as the dialog whose manager sees
// the keys first: the open list never takes what is typed into the edit, and what is chosen in it
// becomes the combo's text.
#include "window_test_support.h"

#include <window_layer.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace {

using window_test::Recorder;
using window_test::TextOf;

std::string ItemText(HWND combo, int index)
{
    char buffer[64] = {};
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return length == CB_ERR ? "<err>" : std::string(buffer);
}

LRESULT Add(HWND combo, const char* text)
{
    return SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

TEST(ComboBox, ListByMessages)
{
    Recorder parent;
    HWND combo = parent.Child("COMBOBOX", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 7001);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(Add(combo, "beta"), 0);
    EXPECT_EQ(Add(combo, "alpha"), 1);
    EXPECT_EQ(SendMessageA(combo, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("gamma")), 2);
    EXPECT_EQ(SendMessageA(combo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    // Nothing is selected until a selection is made.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(TextOf(combo), "");

    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALPHA")), 1);
    EXPECT_EQ(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("alp")), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ga")), 2);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(TextOf(combo), "gamma");
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 1, 0), 5);
    EXPECT_EQ(ItemText(combo, 0), "beta");
    EXPECT_EQ(ItemText(combo, 3), "<err>");

    const LPARAM wide = static_cast<LPARAM>(0x123456789ABCll);
    EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 1, wide), CB_OKAY);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), wide);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 5, 0), CB_ERR);

    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    // Programmatic changes notify nothing.
    EXPECT_TRUE(parent.CommandCodes().empty());
}

TEST(ComboBox, SortedListInsertsInOrder)
{
    Recorder parent;
    HWND combo = parent.Child("ComboBox", CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS, 1);
    for (const char* text : {"pear", "Apple", "fig", "apple"})
        Add(combo, text);
    std::vector<std::string> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(ItemText(combo, i));
    EXPECT_EQ(items, (std::vector<std::string>{"Apple", "apple", "fig", "pear"}));
}

WNDPROC g_editProcedure = nullptr;

LRESULT CALLBACK DropDigits(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR && wParam >= '0' && wParam <= '9')
        return 0;
    return CallWindowProcA(g_editProcedure, window, message, wParam, lParam);
}

TEST(ComboBox, EditableComboHasASubclassableEdit)
{
    Recorder parent;
    HWND combo = parent.Child("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_VSCROLL, 7001);
    ASSERT_NE(combo, nullptr);
    HWND edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    char className[16];
    GetClassNameA(edit, className, sizeof className);
    EXPECT_STREQ(className, "Edit");
    EXPECT_EQ(GetDlgCtrlID(edit), 1001);
    EXPECT_EQ(GetParent(edit), combo);

    Add(combo, "one");
    Add(combo, "two");
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(TextOf(edit), "two");
    EXPECT_EQ(TextOf(combo), "two");
    EXPECT_TRUE(parent.CommandCodes().empty());

    g_editProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DropDigits)));
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    for (WPARAM key : {WPARAM{'A'}, WPARAM{'1'}, WPARAM{'B'}})
        PostMessageA(edit, WM_KEYDOWN, key, 1);
    window_test::Pump();
    EXPECT_EQ(TextOf(combo), "ab");
    const std::vector<WORD> codes = parent.CommandCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), WORD{CBN_EDITCHANGE}), 2);
    DWORD start = 0, end = 0;
    SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 2u);
    // The list keeps its items when the edit changes.
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
}

TEST(ComboBox, FocusGoesToTheEditAndIsReported)
{
    Recorder parent;
    HWND editable = parent.Child("COMBOBOX", CBS_DROPDOWN, 1);
    HWND list = parent.Child("COMBOBOX", CBS_DROPDOWNLIST, 2);
    SetFocus(editable);
    EXPECT_EQ(GetFocus(), GetWindow(editable, GW_CHILD));
    SetFocus(list);
    EXPECT_EQ(GetFocus(), list);
    std::vector<std::pair<int, WORD>> seen;
    for (const window_test::Notice& notice : parent.notices)
        seen.emplace_back(LOWORD(notice.wParam), static_cast<WORD>(notice.code));
    EXPECT_EQ(seen, (std::vector<std::pair<int, WORD>>{{1, CBN_SETFOCUS}, {1, CBN_KILLFOCUS}, {2, CBN_SETFOCUS}}));
}

} // namespace

namespace {

constexpr int kComboId = 7;
constexpr WORD kClicked = 0;  // BN_CLICKED: the dialog manager's Enter and Escape as commands

// The kernel's key number of a digit or a lower-case letter.
quint32 KeyNumber(char c)
{
    if (c >= '1' && c <= '9')
        return static_cast<quint32>(c - '1' + 2);
    if (c == '0')
        return 11;
    for (const auto& [row, first] : {std::pair{"qwertyuiop", 16u}, std::pair{"asdfghjkl", 30u}, std::pair{"zxcvbnm", 44u}})
        if (const char* at = std::strchr(row, c))
            return first + static_cast<quint32>(at - row);
    return 0;
}

class ComboInput : public testing::Test {
protected:
    void SetUp() override { ShowWindow(parent.window, SW_SHOW); }

    HWND Combo(DWORD kind, std::initializer_list<const char*> items)
    {
        HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_HASSTRINGS | kind, 10, 10,
                                     150, 200, parent.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)),
                                     nullptr, nullptr);
        next = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 10, 100, 24, parent.window, nullptr,
                               nullptr, nullptr);
        for (const char* item : items)
            Add(combo, item);
        return combo;
    }

    // The queue through the dialog manager, as a dialog's loop takes it.
    void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(parent.window, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
    }

    // Presses and releases a key where the window system sends it, the widget with the focus.
    void Press(int key, quint32 number, const char16_t* text = u"", Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : platform::WidgetOfWindow(GetFocus());
            QKeyEvent event(type, key, modifiers, number + 8, 0, 0, QString::fromStdU16String(text));
            QApplication::sendEvent(focus, &event);
            Pump();
        }
    }
    void Type(const std::string& text)
    {
        for (const char c : text) {
            const char16_t typed[] = {static_cast<char16_t>(c), 0};
            Press(c >= 'a' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0'), KeyNumber(c), typed);
        }
    }
    void Down() { Press(Qt::Key_Down, 108); }
    void Up() { Press(Qt::Key_Up, 103); }
    void Enter() { Press(Qt::Key_Return, 28, u"\r"); }
    void Escape() { Press(Qt::Key_Escape, 1, u"\x1b"); }

    // The open list on the screen, null while none shows.
    static QListView* ShownList()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<QListView*>(top); list && list->isVisible())
                return list;
        return nullptr;
    }
    void ClickRow(int row)
    {
        QListView* list = ShownList();
        ASSERT_NE(list, nullptr);
        const QRect box = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        Pump();
    }
    // A click at the right end of the combo, on its button.
    void ClickButton(HWND combo)
    {
        QWidget* widget = platform::WidgetOfWindow(combo);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(widget->width() - 6, widget->height() / 2));
        Pump();
    }

    // The notifications of the combo, and the dialog manager's commands, since the last call.
    std::vector<WORD> Told()
    {
        std::vector<WORD> codes;
        for (const window_test::Notice& notice : parent.notices)
            if (notice.message == WM_COMMAND && (LOWORD(notice.wParam) == kComboId || notice.code == kClicked))
                codes.push_back(LOWORD(notice.wParam) == kComboId ? static_cast<WORD>(notice.code)
                                                                   : static_cast<WORD>(0x100 + LOWORD(notice.wParam)));
        parent.notices.clear();
        return codes;
    }
    static constexpr WORD kDialogOk = 0x100 + IDOK, kDialogCancel = 0x100 + IDCANCEL;

    static LRESULT Selection(HWND combo) { return SendMessageA(combo, CB_GETCURSEL, 0, 0); }
    static bool Dropped(HWND combo) { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) == TRUE; }

    window_test::Recorder parent{400, 300};
    HWND next = nullptr;
};

using Codes = std::vector<WORD>;

TEST_F(ComboInput, TheEditKeepsTheKeysWhileTheListIsOpenAndTheListTakesEnterAndEscape)
{
    HWND combo = Combo(CBS_DROPDOWN, {"1", "2", "3", "4", "6", "8", "12", "24"});
    HWND edit = GetWindow(combo, GW_CHILD);
    SetFocus(combo);
    Pump();
    Told();
    Press(Qt::Key_F4, 62);
    EXPECT_TRUE(Dropped(combo));
    ASSERT_NE(ShownList(), nullptr);
    Type("12");
    EXPECT_EQ(TextOf(combo), "12");
    EXPECT_EQ(GetFocus(), edit);
    // The open list shows the item the text begins.
    EXPECT_EQ(Selection(combo), 6);
    EXPECT_EQ(ShownList()->currentIndex().row(), 6);
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    // Enter and Escape close the open list, and only a closed one lets the dialog have them.
    Enter();
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(ShownList(), nullptr);
    EXPECT_EQ(TextOf(combo), "12");
    Enter();
    EXPECT_EQ(Told(), (Codes{CBN_SELENDOK, CBN_CLOSEUP, kDialogOk}));
    Press(Qt::Key_Down, 108, u"", Qt::AltModifier);
    Escape();
    EXPECT_FALSE(Dropped(combo));
    Escape();
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, kDialogCancel}));
    // Tab goes on to the next control and closes the list on the way.
    Press(Qt::Key_F4, 62);
    Press(Qt::Key_Tab, 15, u"\t");
    EXPECT_EQ(GetFocus(), next);
    EXPECT_EQ(ShownList(), nullptr);
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
    EXPECT_EQ(TextOf(combo), "12");
}

// A parent that completes the typed text as a value list does: it opens the list, selects the first
// item that begins with the text and selects the part the user did not type.
LRESULT CALLBACK Completing(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC g_recorderProcedure = nullptr;

LRESULT CALLBACK Completing(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_EDITUPDATE) {
        HWND combo = reinterpret_cast<HWND>(lParam);
        const std::string text = TextOf(combo);
        DWORD start = 0, end = 0;
        SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
        if (SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) == CB_ERR)
            SetWindowTextA(combo, text.c_str());
        SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(start, end < text.size() ? end : -1));
    }
    return CallWindowProcA(g_recorderProcedure, window, message, wParam, lParam);
}

TEST_F(ComboInput, TypedKeysCompleteInlineWithTheListOpen)
{
    HWND combo = Combo(CBS_DROPDOWN, {"", "C:", "D:", "E:", "Q:"});
    g_recorderProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(parent.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Completing)));
    SetFocus(combo);
    Pump();
    Type("e");
    // The item's own case, its rest selected, so the next key replaces it.
    EXPECT_EQ(TextOf(combo), "E:");
    DWORD start = 0, end = 0;
    SendMessageA(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(Selection(combo), 3);
    EXPECT_TRUE(Dropped(combo));
    Type("q");
    EXPECT_EQ(TextOf(combo), "Eq");
    EXPECT_EQ(Selection(combo), CB_ERR);
    Type("q");
    EXPECT_EQ(TextOf(combo), "Eqq");
    EXPECT_EQ(GetFocus(), GetWindow(combo, GW_CHILD));
    SetWindowLongPtrA(parent.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_recorderProcedure));
}

struct KindCase {
    const char* name;
    DWORD style;
};

class ComboKinds : public ComboInput, public testing::WithParamInterface<KindCase> {};

// Down and Up step through the closed list and tell the parent; Alt+Down and F4 open it, and in the
// open list the arrows move the selection, which the text follows.
TEST_P(ComboKinds, KeysStepTheClosedListAndOpenIt)
{
    HWND combo = Combo(GetParam().style, {"one", "two", "three"});
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    Pump();
    Told();
    Down();
    EXPECT_EQ(TextOf(combo), "two");
    EXPECT_EQ(Selection(combo), 1);
    Up();
    Up();
    EXPECT_EQ(TextOf(combo), "one");
    EXPECT_EQ(Told(), (Codes{CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE}));
    Press(Qt::Key_Down, 108, u"", Qt::AltModifier);
    EXPECT_TRUE(Dropped(combo));
    Down();
    Down();
    EXPECT_EQ(TextOf(combo), "three");
    EXPECT_EQ(ShownList()->currentIndex().row(), 2);
    Press(Qt::Key_Up, 103, u"", Qt::AltModifier);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    Press(Qt::Key_F4, 62);
    Up();
    Enter();
    EXPECT_EQ(TextOf(combo), "two");
    EXPECT_EQ(Selection(combo), 1);
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
}

// A click on the combo's button opens the list and a click on an item chooses it; a press anywhere
// else closes the list and goes on to where it was made.
TEST_P(ComboKinds, TheMouseChoosesFromTheOpenList)
{
    HWND combo = Combo(GetParam().style, {"C:", "D:", "E:"});
    SetFocus(combo);
    Pump();
    Told();
    ClickButton(combo);
    EXPECT_TRUE(Dropped(combo));
    ClickRow(2);
    EXPECT_EQ(TextOf(combo), "E:");
    EXPECT_EQ(Selection(combo), 2);
    EXPECT_EQ(ShownList(), nullptr);
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    ClickButton(combo);
    ClickButton(combo);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
    ClickButton(combo);
    QTest::mouseClick(platform::WidgetOfWindow(next), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    Pump();
    EXPECT_EQ(ShownList(), nullptr);
    EXPECT_EQ(GetFocus(), next);
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
    EXPECT_EQ(TextOf(combo), "E:");
}

INSTANTIATE_TEST_SUITE_P(Styles, ComboKinds,
                         testing::Values(KindCase{"Editable", CBS_DROPDOWN}, KindCase{"DropDownList", CBS_DROPDOWNLIST}),
                         [](const auto& info) { return std::string(info.param.name); });

// What only a drop-down list has: Home, End and the arrows beside, and a typed letter going to the next
// item that begins with it.
TEST_F(ComboInput, ADropDownListMovesWithHomeEndAndTypedLetters)
{
    HWND combo = Combo(CBS_DROPDOWNLIST, {"one", "two", "three", "four"});
    SetFocus(combo);
    Pump();
    Press(Qt::Key_End, 107);
    EXPECT_EQ(TextOf(combo), "four");
    Press(Qt::Key_Home, 102);
    Press(Qt::Key_Right, 106);
    EXPECT_EQ(TextOf(combo), "two");
    Type("t");
    EXPECT_EQ(TextOf(combo), "three");
    Type("t");
    EXPECT_EQ(TextOf(combo), "two");
    Type("z");
    EXPECT_EQ(TextOf(combo), "two");
}

// Typing into a closed editable combo leaves nothing selected; Down then goes on from the first item
// the text begins.
TEST_F(ComboInput, DownAfterTypingStepsFromTheItemTheTextBegins)
{
    HWND combo = Combo(CBS_DROPDOWN, {"1", "2", "3", "4", "6"});
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    Pump();
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    Type("3");
    EXPECT_EQ(Selection(combo), CB_ERR);
    Down();
    EXPECT_EQ(TextOf(combo), "4");
    EXPECT_EQ(Selection(combo), 3);
}

// The messages a program sends keep the edit as Windows does: a selection shows its item's own text
// (also when it was selected already), deleting items leaves the text, emptying the list empties it.
TEST_F(ComboInput, SelectionMessagesSetTheEditAndDeletionsLeaveIt)
{
    HWND combo = Combo(CBS_DROPDOWN, {"alpha", "Beta", "gamma"});
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SetWindowTextA(combo, "typed");
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(TextOf(combo), "Beta");
    SetWindowTextA(combo, "b");
    EXPECT_EQ(SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("b")), 1);
    EXPECT_EQ(TextOf(combo), "Beta");
    EXPECT_EQ(SendMessageA(combo, CB_DELETESTRING, 1, 0), 2);
    EXPECT_EQ(Selection(combo), CB_ERR);
    EXPECT_EQ(TextOf(combo), "Beta");
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SendMessageA(combo, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(Selection(combo), 0);
    EXPECT_EQ(TextOf(combo), "gamma");
    EXPECT_EQ(SendMessageA(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(TextOf(combo), "");
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    // Opening and closing by message tells the parent as the user's opening and closing do.
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(Dropped(combo));
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(Told(), (Codes{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

} // namespace
