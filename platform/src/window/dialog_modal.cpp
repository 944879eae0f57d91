// The modal dialog loop and dialog keyboard navigation. The loop runs, for each message, the
// WH_MSGFILTER hooks, then IsDialogMessage, then TranslateMessage and DispatchMessage.
#include "window/dialog_state.h"
#include "window/window_table.h"

#include "kernel/fail.h"

namespace platform::window {
namespace {

bool IsTabStop(HWND handle)
{
    const WindowObject* window = PeekWindowObject(handle);
    return window && (window->style & WS_TABSTOP) && !(window->style & WS_DISABLED) && window->widget &&
           !window->widget->isHidden();
}

// The next (or previous) tab stop among the controls after `from`, wrapping round.
HWND NextTabStop(const std::vector<HWND>& controls, HWND from, bool backwards)
{
    const std::size_t count = controls.size();
    std::size_t at = count;
    for (std::size_t i = 0; i < count; ++i)
        if (controls[i] == from)
            at = i;
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t base = at == count ? (backwards ? 0 : count - 1) : at;
        const std::size_t i = backwards ? (base + count - step % count) % count : (base + step) % count;
        if (IsTabStop(controls[i]))
            return controls[i];
    }
    return nullptr;
}

// The dialog's own control that holds the window (a combo box for its edit).
HWND ControlOf(HWND dialog, HWND window)
{
    for (const WindowObject* at = PeekWindowObject(window); at; at = PeekWindowObject(at->parent))
        if (at->parent == dialog)
            return at->handle;
    return window;
}

void FocusControl(HWND control)
{
    SetFocus(control);
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

void Command(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Enter presses the focused push button, else the default one.
int EnterTarget(HWND dialog, HWND focus)
{
    const LRESULT code = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
        return GetDlgCtrlID(focus);
    return LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0));
}

// True when the dialog handled the key itself.
bool HandleDialogKey(HWND dialog, MSG& message)
{
    const LRESULT code = SendMessageA(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
    if (code & DLGC_WANTALLKEYS)
        return false;
    const bool isKeyDown = message.message == WM_KEYDOWN;
    const WPARAM key = message.wParam;
    if (message.message == WM_CHAR)
        return key == VK_TAB ? !(code & DLGC_WANTTAB) : key == VK_ESCAPE || key == VK_RETURN;
    if (!isKeyDown)
        return false;
    switch (key) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return false;
        const WindowObject* window = PeekWindowObject(dialog);
        if (HWND next = window ? NextTabStop(window->children, ControlOf(dialog, GetFocus()), GetKeyState(VK_SHIFT) < 0) : nullptr)
            FocusControl(next);
        return true;
    }
    case VK_ESCAPE:
        Command(dialog, IDCANCEL);
        return true;
    case VK_RETURN:
        Command(dialog, EnterTarget(dialog, GetFocus()));
        return true;
    default:
        return false;
    }
}

} // namespace

void MoveDialogFocus(HWND dialog, WPARAM target, LPARAM byHandle)
{
    if (LOWORD(byHandle)) {
        if (IsWindow(reinterpret_cast<HWND>(target)))
            FocusControl(reinterpret_cast<HWND>(target));
        return;
    }
    // The controls beside the focus, so a control made of child controls moves among its parts.
    const HWND focus = GetFocus();
    const WindowObject* focused = PeekWindowObject(focus);
    const WindowObject* siblings = focused && IsChild(dialog, focus) ? PeekWindowObject(focused->parent) : nullptr;
    if (!siblings)
        siblings = PeekWindowObject(dialog);
    if (HWND next = siblings ? NextTabStop(siblings->children, focus, target != 0) : nullptr)
        FocusControl(next);
}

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
