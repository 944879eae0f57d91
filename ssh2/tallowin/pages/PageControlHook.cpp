#include "ssh2/tallowin/pages/PageControlHook.h"

#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"

LRESULT PageControlHook::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* evaluator = reinterpret_cast<Evaluator*>(GetWindowLongPtrA(m_page, DWLP_USER));
    RootWindow* root = evaluator ? RootWindowOf(*evaluator) : nullptr;
    if (root) {
        if (message == WM_SETFOCUS && GetFocus() == window &&
            ((GetKeyState(VK_RETURN) & 0x8000) || (GetKeyState(VK_TAB) & 0x8000)) && root->m_balloonControl)
            root->PositionBalloonTip(root->m_balloonControl);
        else if (message == WM_KEYDOWN || message == WM_PASTE)
            root->MarkModified();
    }
    return CallPrevious(window, message, wParam, lParam);
}
