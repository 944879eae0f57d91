// The dialog procedure of the member pages.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <cryptopp/cryptlib.h>

INT_PTR CALLBACK MemberPage::PageDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (!lParam)
            throw CryptoPP::InvalidArgument("lParam must point to a MemberMapEvaluator");
        // Later messages find their record through this pointer, so it is stored before anything
        // else is done.
        SetWindowLongPtrA(page, DWLP_USER, lParam);
        auto& record = *reinterpret_cast<MemberMapEvaluator*>(lParam);
        record.m_font = reinterpret_cast<HFONT>(SendMessageA(page, WM_GETFONT, 0, 0));
        if (!record.m_font)
            RaiseWindowError("WM_GETFONT message returned invalid font handle", "WM_GETFONT");
        RootWindow* root = RootWindowOf(record);
        record.m_backgroundBrush =
            CreateSolidBrush(root && root->m_themesActive ? RGB(248, 248, 243) : GetSysColor(COLOR_BTNFACE));
        // Zero tells the dialog manager not to set the default focus.
        return 0;
    }
    MemberMapEvaluator* record = RecordOf(page);
    // Messages sent before WM_INITDIALOG has stored the record end up here and get the default
    // handling.
    if (!record)
        return 0;
    // A MemberPage is built anew for each message; whatever must last between messages belongs in
    // the record.
    MemberPage self(*record);
    switch (message) {
    case WM_DESTROY:
        // The child controls still exist during WM_DESTROY, so the record is asked before its
        // window state is taken down.
        record->QueryClose();
        record->DestroyWindowState();
        return 0;
    case WM_SIZE:
        return self.Resize();
    case WM_NOTIFY:
        return self.OnNotify(page, wParam, reinterpret_cast<NMHDR*>(lParam));
    case BM_SETSTATE:
        self.OnHelpToggled(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_COMMAND:
        return self.OnCommand(page, wParam, lParam);
    case WM_VSCROLL:
        self.OnVScroll(wParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (RootWindow* root = self.Root())
            root->HideBalloonTip();
        // Only the direction of the wheel counts: the high word is signed, so -120 scrolls one
        // page down and any positive turn one page up.
        SendMessageA(page, WM_VSCROLL, static_cast<SHORT>(HIWORD(wParam)) < 0 ? SB_PAGEDOWN : SB_PAGEUP, 0);
        return 0;
    default:
        return 0;
    }
}
