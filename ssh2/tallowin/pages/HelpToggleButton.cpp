#include "ssh2/tallowin/pages/HelpToggleButton.h"

LRESULT HelpToggleButton::WindowProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != BM_SETSTATE)
        return CallPrevious(button, message, wParam, lParam);
    if (wParam == 0)
        return 0;
    m_expanded = !m_expanded;
    InvalidateRect(button, nullptr, TRUE);
    if (lParam == 0)
        SendMessageA(GetParent(button), BM_SETSTATE, m_expanded, reinterpret_cast<LPARAM>(button));
    return 0;
}
