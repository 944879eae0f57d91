// A push button with the hook clicks itself when the dialog asks it about an Enter key; other keys
// and other questions leave it alone.
#include "ssh2/tallowin/dialogs/DialogTemplates.h"
#include "ssh2/tallowin/pages/ButtonEnterHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_commands;

INT_PTR CALLBACK RecordingDialog(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND)
        g_commands.push_back(LOWORD(wParam));
    return 0;
}

TEST(ButtonEnterHook, EnterClicksTheButtonItIsAskedAbout)
{
    DialogTemplate form = EditorDialogTemplate(WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 60, "Enter");
    form.items = {TemplateAtomItem(0x0080, "Edit", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 50, 20, 40, 14, 300)};
    form.UpdateItemCount();
    const std::vector<BYTE> bytes = form.Serialize();
    HWND dialog = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                             RecordingDialog, 0);
    ASSERT_NE(dialog, nullptr);
    HWND button = GetDlgItem(dialog, 300);
    ASSERT_TRUE(SubclassWindow(button, RefPtr<SubclassHandler>(new ButtonEnterHook)));
    g_commands.clear();
    MSG key{button, WM_KEYDOWN, VK_TAB, 1, 0, {}};
    SendMessageA(button, WM_GETDLGCODE, key.wParam, reinterpret_cast<LPARAM>(&key));
    SendMessageA(button, WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(g_commands.empty());
    key.wParam = VK_RETURN;
    const LRESULT code = SendMessageA(button, WM_GETDLGCODE, key.wParam, reinterpret_cast<LPARAM>(&key));
    EXPECT_EQ(g_commands, std::vector<int>{300});
    EXPECT_TRUE(code & DLGC_UNDEFPUSHBUTTON);  // the button's own answer goes on
    DestroyWindow(dialog);
}

} // namespace
