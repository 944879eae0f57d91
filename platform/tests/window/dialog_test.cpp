// Dialogs from template bytes: positions in dialog units, the modal loop and keyboard navigation.
#include <windows.h>

#include <gtest/gtest.h>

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
    // DejaVu Sans at 11 pixels: base units 7 x 13 (fixed by the pinned font).
    EXPECT_EQ(units.left, 87);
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

} // namespace
