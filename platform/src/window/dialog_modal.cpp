// The modal dialog loop and dialog keyboard navigation. The loop runs, for each message, the
// WH_MSGFILTER hooks, then IsDialogMessage, then TranslateMessage and DispatchMessage.
#include "window/dialog_state.h"
#include "window/window_class.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <algorithm>

namespace platform::window {
namespace {

bool IsTabStop(HWND handle)
{
    const WindowObject* window = PeekWindowObject(handle);
    return window && (window->style & WS_TABSTOP) && !(window->style & WS_DISABLED) && window->widget &&
           !window->widget->isHidden();
}

// A child whose controls the dialog manager's keys go through as if they were the dialog's own.
bool IsContainer(const WindowObject& window)
{
    return (window.exStyle & WS_EX_CONTROLPARENT) && !(window.style & WS_DISABLED) && window.widget &&
           !window.widget->isHidden() && !window.children.empty();
}

HWND EndChild(const WindowObject& parent, bool backwards)
{
    return parent.children.empty() ? nullptr : backwards ? parent.children.back() : parent.children.front();
}

// The sibling after (or before) the window; null at the end of its parent's children.
HWND Beside(const WindowObject& window, bool backwards)
{
    const WindowObject* parent = PeekWindowObject(window.parent);
    if (!parent)
        return nullptr;
    const auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), window.handle);
    if (at == siblings.end())
        return nullptr;
    if (backwards)
        return at == siblings.begin() ? nullptr : *(at - 1);
    return at + 1 == siblings.end() ? nullptr : *(at + 1);
}

// The next (or previous) tab stop after `from` in the dialog's order, as GetNextDlgTabItem walks it:
// the siblings in creation order, into containers and out at their end, round the dialog.
HWND NextTabStop(HWND dialog, HWND from, bool backwards)
{
    const WindowObject* root = PeekWindowObject(dialog);
    if (!root)
        return nullptr;
    const WindowObject* at = from && IsChild(dialog, from) ? PeekWindowObject(from) : nullptr;
    for (std::size_t step = 0; step < 4096; ++step) {
        HWND next = at ? Beside(*at, backwards) : EndChild(*root, backwards);
        while (!next && at && at->parent != dialog) {
            at = PeekWindowObject(at->parent);
            next = at ? Beside(*at, backwards) : nullptr;
        }
        if (!next)
            next = EndChild(*root, backwards);
        for (const WindowObject* inner = PeekWindowObject(next); inner && IsContainer(*inner);
             inner = PeekWindowObject(next))
            next = EndChild(*inner, backwards);
        if (!next || next == from)
            return IsTabStop(from) ? from : nullptr;
        if (IsTabStop(next))
            return next;
        at = PeekWindowObject(next);
    }
    return nullptr;
}

// The control that Tab moves on from: a combo box for its edit, else the focus itself.
HWND TabbedControl(HWND focus)
{
    const WindowObject* window = PeekWindowObject(focus);
    const WindowObject* parent = window ? PeekWindowObject(window->parent) : nullptr;
    return parent && parent->windowClass == &ComboClass() ? parent->handle : focus;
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

// Enter presses the focused push button, else the default one (unless it is disabled), else IDOK.
void PressEnter(HWND dialog, HWND focus)
{
    const LRESULT code = focus ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        Command(dialog, GetDlgCtrlID(focus));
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
        if (HWND next = NextTabStop(dialog, TabbedControl(GetFocus()), GetKeyState(VK_SHIFT) < 0))
            FocusControl(next);
        return true;
    }
    case VK_ESCAPE:
        Command(dialog, IDCANCEL);
        return true;
    case VK_RETURN:
        PressEnter(dialog, GetFocus());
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
    // A dialog inside another moves the focus in the order of the outermost one.
    HWND outermost = dialog;
    for (const WindowObject* at = PeekWindowObject(dialog);
         at && (at->style & WS_CHILD) && (at->exStyle & WS_EX_CONTROLPARENT) && PeekWindowObject(at->parent);
         at = PeekWindowObject(at->parent))
        outermost = at->parent;
    if (HWND next = NextTabStop(outermost, TabbedControl(GetFocus()), target != 0))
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
