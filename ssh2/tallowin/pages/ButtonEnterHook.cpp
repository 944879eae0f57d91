/*
 * Clicks a button when the dialog manager asks, through WM_GETDLGCODE, about an Enter key press; a
 * query without a message is only passed on.
 */
#include "ssh2/tallowin/pages/ButtonEnterHook.h"

LRESULT ButtonEnterHook::WindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE && lParam) {
        const MSG& asked = *reinterpret_cast<const MSG*>(lParam);
        if (asked.message == WM_KEYDOWN && asked.wParam == VK_RETURN)
            SendMessageA(button, BM_CLICK, 0, 0);
    }
    return CallPrevious(button, message, wParam, lParam);
}
