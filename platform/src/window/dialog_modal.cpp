// The modal dialog loop and the dialog manager's keys (Tab, Enter, Esc, the arrows and mnemonics). The
// loop runs, for each message, the WH_MSGFILTER hooks, then IsDialogMessage, then TranslateMessage and
// DispatchMessage.
#include "window/dialog_navigation.h"
#include "window/dialog_state.h"

#include "kernel/fail.h"

namespace platform::window {
namespace {

void Command(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool IsPushButtonCode(LRESULT code)
{
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Enter presses the push button it was typed at (`code` is that control's answer to WM_GETDLGCODE with
// the key), else the dialog's push button that had the focus as the key came (a key typed ahead went to
// the control focused before), else the default one (unless it is disabled), else IDOK. What the
// control did while it answered (a click that opened a window and moved the focus there) changes
// nothing of this.
void PressEnter(HWND dialog, HWND typedAt, LRESULT code, HWND focus)
{
    HWND pressed = nullptr;
    if (IsPushButtonCode(code))
        pressed = typedAt;
    else if (focus && focus != typedAt && IsChild(dialog, focus) && IsPushButtonCode(SendMessageA(focus, WM_GETDLGCODE, 0, 0)))
        pressed = focus;
    if (pressed) {
        if (IsWindow(pressed))
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(pressed), BN_CLICKED), reinterpret_cast<LPARAM>(pressed));
        return;
    }
    const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defaultId) != DC_HASDEFID) {
        Command(dialog, IDOK);
        return;
    }
    const HWND button = GetDlgItem(dialog, LOWORD(defaultId));
    if (!button || IsWindowEnabled(button))
        Command(dialog, LOWORD(defaultId));
}

// The arrow keys move round the focus's group; arriving at an automatic radio button checks it.
void MoveInGroup(HWND from, WPARAM key, MSG& message)
{
    const HWND next = NextGroupItem(from, key == VK_LEFT || key == VK_UP);
    if (!next || next == from)
        return;
    const LRESULT code = SendMessageA(next, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&message));
    if (code != (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
        FocusControl(next);
        return;
    }
    SetFocus(next);
    if ((GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        SendMessageA(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
        SendMessageA(next, BM_CLICK, 0, 0);
}

// True when the dialog handled the key itself. A mnemonic comes with Alt (WM_SYSCHAR) or, where the
// focus takes no characters, as the bare character.
bool HandleDialogKey(HWND dialog, MSG& message)
{
    const UINT kind = message.message;
    const WPARAM key = message.wParam;
    if (kind == WM_SYSCHAR)
        return PressMnemonic(dialog, static_cast<char>(key));
    if (kind != WM_KEYDOWN && kind != WM_CHAR)
        return false;
    const HWND focus = GetFocus();
    const LRESULT code = SendMessageA(message.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&message));
    if (code & DLGC_WANTALLKEYS)
        return false;
    if (kind == WM_CHAR) {
        if (key == VK_TAB)
            return !(code & DLGC_WANTTAB);
        if (key == VK_ESCAPE || key == VK_RETURN)
            return true;
        return !(code & DLGC_WANTCHARS) && key >= ' ' && PressMnemonic(dialog, static_cast<char>(key));
    }
    switch (key) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return false;
        if (HWND next = NextTabStop(dialog, TabbedControl(GetFocus()), GetKeyState(VK_SHIFT) < 0))
            FocusControl(next);
        return true;
    }
    case VK_ESCAPE:
        Command(dialog, IDCANCEL);
        return true;
    case VK_RETURN:
        PressEnter(dialog, message.hwnd, code, focus);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS)
            return false;
        MoveInGroup(message.hwnd, key, message);
        return true;
    default:
        return false;
    }
}

} // namespace

} // namespace platform::window

using namespace platform::window;

BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg)
{
    if (!lpMsg || !IsWindow(hDlg) || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)))
        return FALSE;
    if (!HandleDialogKey(hDlg, *lpMsg)) {
        TranslateMessage(lpMsg);
        DispatchMessageA(lpMsg);
    }
    return TRUE;
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    if (!IsWindow(hDlg))
        return platform::Fail(ERROR_INVALID_WINDOW_HANDLE, HWND{nullptr});
    return NextTabStop(hDlg, hCtl, bPrevious != FALSE);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    HWND dialog = CreateDialogIndirectParamA(hInstance, hDialogTemplate, hWndParent, lpDialogFunc, dwInitParam);
    if (!dialog)
        return -1;
    const bool ownerWasEnabled = hWndParent && IsWindowEnabled(hWndParent);
    if (ownerWasEnabled)
        EnableWindow(hWndParent, FALSE);
    DialogState* state = FindDialogState(dialog);
    if (state && !state->ended)
        ShowWindow(dialog, SW_SHOW);
    MSG message;
    while ((state = FindDialogState(dialog)) && !state->ended) {
        if (!GetMessageA(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!CallMsgFilterA(&message, MSGF_DIALOGBOX) && !IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    const INT_PTR result = state ? state->result : -1;
    if (ownerWasEnabled)
        EnableWindow(hWndParent, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}
