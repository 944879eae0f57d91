// Dialogs from template bytes: positions in dialog units, the modal loop and keyboard navigation, with
// keys as the window system gives them: mnemonics with Alt and bare, the arrows round a group, Enter
// on a button; the tab order and the default focus.
#include "window_test_support.h"

#include <window_layer.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// Writes a classic template: header, no menu, default class, title, font, then items on 4-byte boundaries.
class TemplateBytes {
public:
    TemplateBytes(DWORD style, short x, short y, short cx, short cy, const char* title, WORD items)
    {
        Put32(style | DS_SETFONT);
        Put32(0);
        Put16(items);
        for (short value : {x, y, cx, cy})
            Put16(static_cast<WORD>(value));
        Put16(0);
        Put16(0);
        PutText(title);
        Put16(8);
        PutText("MS Shell Dlg");
    }

    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char* text)
    {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        Put32(style | WS_CHILD | WS_VISIBLE);
        Put32(0);
        for (short value : {x, y, cx, cy})
            Put16(static_cast<WORD>(value));
        Put16(id);
        Put16(0xFFFF);
        Put16(atom);
        PutText(text);
        Put16(0);
    }

    LPCDLGTEMPLATEA Get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(bytes_.data()); }

private:
    void Put16(WORD value)
    {
        bytes_.push_back(static_cast<BYTE>(value & 0xFF));
        bytes_.push_back(static_cast<BYTE>(value >> 8));
    }
    void Put32(DWORD value)
    {
        Put16(static_cast<WORD>(value & 0xFFFF));
        Put16(static_cast<WORD>(value >> 16));
    }
    void PutText(const char* text)
    {
        for (; *text; ++text)
            Put16(static_cast<BYTE>(*text));
        Put16(0);
    }

    std::vector<BYTE> bytes_;
};

constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;
constexpr int kNameId = 100;

TemplateBytes NameDialog()
{
    TemplateBytes bytes(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 160, 60, "Name", 4);
    bytes.Item(SS_LEFT, 7, 7, 40, 8, 99, kStatic, "&Name:");
    bytes.Item(WS_TABSTOP | ES_AUTOHSCROLL, 50, 5, 100, 14, kNameId, kEdit, "");
    bytes.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, 50, 40, 50, 14, IDOK, kButton, "OK");
    bytes.Item(WS_TABSTOP | BS_PUSHBUTTON, 104, 40, 50, 14, IDCANCEL, kButton, "Cancel");
    return bytes;
}

struct Script {
    std::vector<MSG> keys;       // posted to the focus window in WM_INITDIALOG
    std::string typed;           // the edit's text when OK was pressed
    std::vector<int> commands;
};
Script* g_script = nullptr;

INT_PTR CALLBACK ScriptedDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        for (MSG key : g_script->keys)
            PostMessageA(key.hwnd ? key.hwnd : GetDlgItem(dialog, kNameId), key.message, key.wParam, 1);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        g_script->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            char text[64] = {};
            GetDlgItemTextA(dialog, kNameId, text, sizeof text);
            g_script->typed = text;
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 42 : 7);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

MSG Key(WPARAM key)
{
    return MSG{nullptr, WM_KEYDOWN, key, 1, 0, {}};
}

TEST(Dialog, ItemsSitAtTheirDialogUnitPositions)
{
    const TemplateBytes bytes = NameDialog();
    HWND dialog = CreateDialogIndirectParamA(nullptr, bytes.Get(), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    RECT units{50, 5, 150, 19};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    // The pinned face at 8 points has the Windows dialog font's base units, 6 x 13.
    EXPECT_EQ(units.left, 75);
    EXPECT_EQ(units.top, 8);
    HWND edit = GetDlgItem(dialog, kNameId);
    RECT itemRect, dialogRect;
    GetWindowRect(edit, &itemRect);
    GetWindowRect(dialog, &dialogRect);
    EXPECT_EQ(itemRect.left - dialogRect.left, units.left);
    EXPECT_EQ(itemRect.top - dialogRect.top, units.top);
    EXPECT_EQ(itemRect.right - itemRect.left, units.right - units.left);
    char text[16];
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, "Name");
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);
    EXPECT_TRUE(DestroyWindow(dialog));
}

std::vector<int> g_enterCommands;

TEST(Dialog, EnterPressesTheButtonMadeDefaultUnlessItIsDisabled)
{
    TemplateBytes bytes(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 20, 160, 60, "Password", 2);
    bytes.Item(WS_TABSTOP | ES_AUTOHSCROLL, 50, 5, 100, 14, kNameId, kEdit, "");
    bytes.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, 50, 40, 50, 14, 113, kButton, "OK");
    g_enterCommands.clear();
    HWND dialog = CreateDialogIndirectParamA(nullptr, bytes.Get(), nullptr, [](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != kNameId)
            g_enterCommands.push_back(LOWORD(wParam));
        return message == WM_COMMAND;
    }, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(113, DC_HASDEFID));
    HWND edit = GetDlgItem(dialog, kNameId);
    SetFocus(edit);
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, 1, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(dialog, &enter));
    EXPECT_EQ(g_enterCommands, (std::vector<int>{113}));
    EnableWindow(GetDlgItem(dialog, 113), FALSE);
    EXPECT_TRUE(IsDialogMessageA(dialog, &enter));
    EXPECT_EQ(g_enterCommands, (std::vector<int>{113}));
    EXPECT_TRUE(DestroyWindow(dialog));
}

TEST(Dialog, ModalLoopRunsAScriptOfKeys)
{
    struct Case {
        const char* what;
        std::vector<MSG> keys;
        INT_PTR result;
        const char* typed;
    };
    const Case cases[] = {
        {"typing then Enter presses the default button", {Key('H'), Key('I'), Key(VK_RETURN)}, 42, "hi"},
        {"Escape cancels", {Key('A'), Key(VK_ESCAPE)}, 7, "a"},
        {"Tab moves to OK, Tab to Cancel, Enter presses the focused button",
         {Key('Q'), Key(VK_TAB), Key(VK_TAB), Key(VK_RETURN)}, 7, "q"},
    };
    const TemplateBytes bytes = NameDialog();
    for (const Case& c : cases) {
        Script script{c.keys, {}, {}};
        g_script = &script;
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, bytes.Get(), nullptr, ScriptedDialog, 0), c.result) << c.what;
        EXPECT_EQ(script.typed, c.typed) << c.what;
        EXPECT_EQ(script.commands.size(), 1u) << c.what;
    }
    g_script = nullptr;
}

TEST(Dialog, MessageFilterHookSeesTheModalLoopFirst)
{
    static int filtered = 0;
    filtered = 0;
    HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, [](int code, WPARAM, LPARAM lParam) -> LRESULT {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        if (code == MSGF_DIALOGBOX && message->message == WM_KEYDOWN && message->wParam == 'Z') {
            ++filtered;
            return TRUE;  // eaten before the dialog sees it
        }
        return 0;
    }, nullptr, 0);
    const TemplateBytes bytes = NameDialog();
    Script script{{Key('Z'), Key('Y'), Key(VK_RETURN)}, {}, {}};
    g_script = &script;
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, bytes.Get(), nullptr, ScriptedDialog, 0), 42);
    EXPECT_EQ(script.typed, "y");
    EXPECT_EQ(filtered, 1);
    g_script = nullptr;
    UnhookWindowsHookEx(hook);
}

constexpr int kFirstId = 101, kSecondId = 102, kThirdId = 103;
HWND g_ownedPopup = nullptr;

// Moves its first edit to the end of the tab order and opens a window of its own, then asks for the
// default focus.
INT_PTR CALLBACK ReorderingDialog(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    SetWindowPos(GetDlgItem(dialog, kFirstId), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    g_ownedPopup = CreateWindowExA(0, "Edit", "", WS_POPUP | WS_VISIBLE | WS_TABSTOP, 0, 0, 40, 20, dialog, nullptr,
                                   nullptr, nullptr);
    return TRUE;
}

// The tab order is the children's z-order, as SetWindowPos places them; a window the dialog owns is no
// stop of it. The default focus is the first stop in the order WM_INITDIALOG left.
TEST(Dialog, TabOrderFollowsTheZOrderAndTheDefaultFocusTheOrderInitDialogLeft)
{
    TemplateBytes bytes(WS_POPUP | WS_CAPTION, 10, 20, 160, 60, "Order", 3);
    for (const int id : {kFirstId, kSecondId, kThirdId})
        bytes.Item(WS_TABSTOP | ES_AUTOHSCROLL, 5, static_cast<short>(5 + 15 * (id - kFirstId)), 100, 12,
                   static_cast<WORD>(id), kEdit, "");
    HWND dialog = CreateDialogIndirectParamA(nullptr, bytes.Get(), nullptr, ReorderingDialog, 0);
    ASSERT_NE(dialog, nullptr);
    HWND first = GetDlgItem(dialog, kFirstId), second = GetDlgItem(dialog, kSecondId), third = GetDlgItem(dialog, kThirdId);
    EXPECT_EQ(GetFocus(), second);
    const auto order = [dialog] {
        std::vector<HWND> stops;
        for (HWND at = GetNextDlgTabItem(dialog, nullptr, FALSE); at && stops.size() < 5;
             at = GetNextDlgTabItem(dialog, at, FALSE))
            stops.push_back(at);
        return stops;
    };
    EXPECT_EQ(order(), (std::vector<HWND>{second, third, first, second, third}));
    EXPECT_EQ(GetNextDlgTabItem(dialog, nullptr, TRUE), first);
    EXPECT_EQ(GetNextDlgTabItem(dialog, second, TRUE), first);
    SetWindowPos(first, second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // right after a sibling
    EXPECT_EQ(GetNextDlgTabItem(dialog, second, FALSE), first);
    SetWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(second, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);  // stays
    EXPECT_EQ(order(), (std::vector<HWND>{third, second, first, third, second}));
    EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), second);
    DestroyWindow(g_ownedPopup);
    EXPECT_TRUE(DestroyWindow(dialog));
}

// A dialog of labels, a check box, two groups of automatic radio buttons and push buttons, kept open
// while keys go through IsDialogMessage as a modeless dialog's loop gives them.
class DialogKeys : public testing::Test {
protected:
    static constexpr int kCheckId = 101, kOneId = 102, kTwoId = 103, kThreeId = 104, kFarId = 105, kOptionsId = 106;

    void SetUp() override
    {
        TemplateBytes bytes(WS_POPUP | WS_CAPTION, 10, 20, 200, 120, "Keys", 10);
        bytes.Item(SS_LEFT, 5, 7, 40, 8, 99, kStatic, "&Name:");
        bytes.Item(WS_TABSTOP | ES_AUTOHSCROLL, 50, 5, 100, 14, kNameId, kEdit, "");
        bytes.Item(WS_TABSTOP | BS_AUTOCHECKBOX, 5, 25, 80, 10, kCheckId, kButton, "&Check");
        bytes.Item(WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 40, 60, 10, kOneId, kButton, "One");
        bytes.Item(BS_AUTORADIOBUTTON, 5, 52, 60, 10, kTwoId, kButton, "Two");
        bytes.Item(BS_AUTORADIOBUTTON, 5, 64, 60, 10, kThreeId, kButton, "Three");
        bytes.Item(WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 80, 40, 60, 10, kFarId, kButton, "Far");
        bytes.Item(WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 100, 50, 14, IDOK, kButton, "OK");
        bytes.Item(WS_TABSTOP | BS_PUSHBUTTON, 60, 100, 50, 14, kOptionsId, kButton, "&Options");
        bytes.Item(WS_TABSTOP | BS_PUSHBUTTON, 115, 100, 50, 14, IDCANCEL, kButton, "Cancel");
        g_commands.clear();
        dialog = CreateDialogIndirectParamA(nullptr, bytes.Get(), nullptr, [](HWND, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
                g_commands.push_back(LOWORD(wParam));
            return message == WM_COMMAND;
        }, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
    }
    void TearDown() override { DestroyWindow(dialog); }

    void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
    }

    // Presses and releases a key at the focus; `number` is the kernel's key number.
    void Press(int key, quint32 number, const char16_t* text = u"", Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, number + 8, 0, 0, QString::fromStdU16String(text));
            QApplication::sendEvent(platform::WidgetOfWindow(GetFocus()), &event);
            Pump();
        }
    }

    bool Checked(int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    static std::vector<int> g_commands;
    HWND dialog = nullptr;
};

std::vector<int> DialogKeys::g_commands;

TEST_F(DialogKeys, MnemonicsReachTheirControlsWithAltAndBareWhereTheFocusTakesNoCharacters)
{
    SetFocus(GetDlgItem(dialog, IDOK));
    // A label's mnemonic goes on to the control after it.
    Press(Qt::Key_N, 49, u"n", Qt::AltModifier);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kNameId));
    // The edit takes characters: a bare letter is typed, not a mnemonic.
    Press(Qt::Key_C, 46, u"c");
    EXPECT_EQ(window_test::TextOf(GetDlgItem(dialog, kNameId)), "c");
    EXPECT_FALSE(Checked(kCheckId));
    // A button takes none: the bare letter focuses and clicks the check box.
    SetFocus(GetDlgItem(dialog, IDOK));
    Press(Qt::Key_C, 46, u"c");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kCheckId));
    EXPECT_TRUE(Checked(kCheckId));
    // Alt with a push button's mnemonic clicks it; upper or lower case alike.
    Press(Qt::Key_O, 24, u"O", Qt::AltModifier | Qt::ShiftModifier);
    // A key no control marks does nothing.
    Press(Qt::Key_Z, 44, u"z", Qt::AltModifier);
    EXPECT_EQ(g_commands, (std::vector<int>{kCheckId, kOptionsId}));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kOptionsId));
}

WNDPROC g_optionsProcedure = nullptr;

// Asked about an Enter key, the button moves the focus away (as a click that opens a window does).
LRESULT CALLBACK FocusMovingButton(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    const MSG* asked = reinterpret_cast<const MSG*>(lParam);
    if (message == WM_GETDLGCODE && asked && asked->message == WM_KEYDOWN && asked->wParam == VK_RETURN)
        SetFocus(GetDlgItem(GetParent(button), IDCANCEL));
    return CallWindowProcA(g_optionsProcedure, button, message, wParam, lParam);
}

// Enter presses the button it was typed at, whatever has the focus once the button has answered.
TEST_F(DialogKeys, EnterPressesTheButtonItWasTypedAtOnly)
{
    HWND options = GetDlgItem(dialog, kOptionsId);
    g_optionsProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(options, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FocusMovingButton)));
    SetFocus(options);
    Press(Qt::Key_Return, 28, u"\r");
    EXPECT_EQ(g_commands, (std::vector<int>{kOptionsId}));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
    SetWindowLongPtrA(options, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_optionsProcedure));
}

TEST_F(DialogKeys, ArrowsGoRoundTheGroupAndCheckTheRadioButtonTheyReach)
{
    SendMessageA(GetDlgItem(dialog, kOneId), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(GetDlgItem(dialog, kFarId), BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(GetDlgItem(dialog, kOneId));
    Press(Qt::Key_Down, 108);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kTwoId));
    EXPECT_TRUE(Checked(kTwoId));
    EXPECT_FALSE(Checked(kOneId));
    Press(Qt::Key_Up, 103);
    Press(Qt::Key_Up, 103);  // round the group's start to its end
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kThreeId));
    Press(Qt::Key_Right, 106);  // and past the end to the start, never into the next group
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kOneId));
    EXPECT_TRUE(Checked(kOneId));
    EXPECT_FALSE(Checked(kThreeId));
    EXPECT_TRUE(Checked(kFarId));  // another group's button keeps its check
    EXPECT_EQ(g_commands, (std::vector<int>{kTwoId, kOneId, kThreeId, kOneId}));
    // Push buttons take no arrows either: they move to the next button of their group.
    SetFocus(GetDlgItem(dialog, IDOK));
    Press(Qt::Key_Right, 106);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kOptionsId));
    // An edit keeps its arrows.
    SetFocus(GetDlgItem(dialog, kNameId));
    Press(Qt::Key_Down, 108);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kNameId));
}

} // namespace

namespace {

constexpr COLORREF kPageBackground = RGB(248, 248, 243);
int g_erasures = 0;
HBRUSH g_pageBrush = nullptr;

// Gives its background with WM_CTLCOLORDLG, or (an inline frame's way) paints it in WM_ERASEBKGND and
// invalidates itself without erasing, so that its children are drawn again over what it painted.
INT_PTR CALLBACK ColouredPage(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_CTLCOLORDLG)
        return reinterpret_cast<INT_PTR>(g_pageBrush);
    if (message == WM_ERASEBKGND && GetWindowLongPtrA(dialog, GWLP_USERDATA)) {
        ++g_erasures;
        RECT client{};
        GetClientRect(dialog, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        InvalidateRect(dialog, nullptr, FALSE);
        return 1;
    }
    return message == WM_INITDIALOG;
}

QColor PixelOf(HWND window, int x, int y)
{
    return platform::WidgetOfWindow(window)->grab().toImage().pixelColor(x, y);
}

TEST(Dialog, BackgroundIsErasedWithTheBrushOfItsColourMessageOrByItsOwnHandling)
{
    g_pageBrush = CreateSolidBrush(kPageBackground);
    const TemplateBytes bytes(WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, "", 0);
    HWND coloured = CreateDialogIndirectParamA(nullptr, bytes.Get(), nullptr, ColouredPage, 0);
    HWND framed = CreateDialogIndirectParamA(nullptr, bytes.Get(), nullptr, ColouredPage, 0);
    ASSERT_TRUE(coloured && framed);
    SetWindowLongPtrA(framed, GWLP_USERDATA, 1);
    window_test::Pump();
    EXPECT_EQ(PixelOf(coloured, 5, 5), QColor(GetRValue(kPageBackground), GetGValue(kPageBackground), GetBValue(kPageBackground)));
    g_erasures = 0;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(PixelOf(framed, 5, 5), QColor(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight)));
    for (int round = 0; round < 5; ++round) {
        QApplication::processEvents();
        window_test::Pump();
    }
    EXPECT_EQ(g_erasures, 1);  // its own invalidation while it painted brought no painting after it
    DestroyWindow(coloured);
    DestroyWindow(framed);
    DeleteObject(g_pageBrush);
}

} // namespace
