/*
 * Swallows WM_SETFOCUS and passes other messages down the chain; after WM_SETCURSOR it reads back
 * the resulting cursor and replaces it unless it is the arrow or the hand.
 */
#include "ssh2/tallowin/support/window/ArrowCursorStatic.h"

LRESULT ArrowCursorStatic::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS)
        return 0;
    // Has to run first, since the check below looks at the cursor this call leaves.
    const LRESULT result = CallPrevious(window, message, wParam, lParam);
    if (message == WM_SETCURSOR) {
        static const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
        static const HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
        const HCURSOR shown = GetCursor();
        if (shown != arrow && shown != hand)
            SetCursor(arrow);
    }
    return result;
}
