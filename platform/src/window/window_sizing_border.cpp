// The sizing border a window answers WM_NCHITTEST with: the question goes up past transparent windows,
// and a drag of the bottom-right corner sizes the top-level window in a loop of its own, as the
// system's sizing loop does: the pointer's moves size it until the button goes up, Escape puts the
// first size back, and what else comes meanwhile is dispatched as usual.
#include "window/window_input.h"
#include "window/window_pointer.h"
#include "window/window_table.h"

#include <win/window_relations.h>

namespace platform::window {
namespace {

bool IsMouse(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
}

void SizeTo(HWND window, SIZE size)
{
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

LRESULT HitTest(HWND window, POINT screen, HWND& answering)
{
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    for (answering = window;;) {
        const LRESULT hit = SendMessageA(answering, WM_NCHITTEST, 0, at);
        const HWND parent = GetParent(answering);
        if (hit != HTTRANSPARENT || !parent || !(GetWindowLongA(answering, GWL_STYLE) & WS_CHILD))
            return hit == HTTRANSPARENT ? HTCLIENT : hit;
        answering = parent;
    }
}

void DragSizingBorder(HWND window, POINT start)
{
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    RECT first{};
    if ((style & WS_CHILD) || !(style & WS_THICKFRAME) || !GetWindowRect(window, &first))
        return;
    const SIZE from{first.right - first.left, first.bottom - first.top};
    SetCapture(window);
    for (MSG message; GetCapture() == window;) {
        if (!GetMessageA(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (IsMouse(message.message)) {
            ForgetPointerEvent(message);
            if (message.message == WM_MOUSEMOVE || message.message == WM_LBUTTONUP)
                SizeTo(window, SIZE{from.cx + message.pt.x - start.x, from.cy + message.pt.y - start.y});
            if (message.message == WM_LBUTTONUP)
                break;
            continue;
        }
        if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
            SizeTo(window, from);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (GetCapture() == window)
        ReleaseCapture();
}

} // namespace platform::window
