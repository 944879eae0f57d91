// Keyboard focus. The layer keeps the focus window itself, so WM_KILLFOCUS and WM_SETFOCUS follow SetFocus
// at once whether or not the window system has activated the top-level window.
#include "window/window_focus.h"

#include "window/window_table.h"

namespace {

HWND g_focus = nullptr;

} // namespace

namespace platform::window {

HWND TopLevelOf(HWND window)
{
    const WindowObject* at = PeekWindowObject(window);
    while (at && (at->style & WS_CHILD) && PeekWindowObject(at->parent))
        at = PeekWindowObject(at->parent);
    return at ? at->handle : nullptr;
}

HWND LastFocusIn(HWND topLevel)
{
    const WindowObject* window = PeekWindowObject(topLevel);
    if (!window)
        return nullptr;
    const HWND last = window->lastFocus;
    return last && (last == topLevel || IsChild(topLevel, last)) ? last : topLevel;
}

void ReturnFocusToOwner(HWND owner)
{
    const WindowObject* top = PeekWindowObject(TopLevelOf(owner));
    if (top && !top->destroying)
        SetFocus(LastFocusIn(top->handle));
}

void GiveKeyboardBackToFocus()
{
    const WindowObject* window = PeekWindowObject(GetFocus());
    if (!window || !window->widget || !window->widget->isVisible())
        return;
    window->widget->activateWindow();
    window->widget->setFocus(Qt::OtherFocusReason);
}

} // namespace platform::window

using namespace platform::window;

HWND WINAPI SetFocus(HWND hWnd)
{
    WindowObject* window = hWnd ? FindWindowObject(hWnd) : nullptr;
    if (hWnd && !window)
        return nullptr;
    const HWND previous = g_focus;
    if (previous == hWnd)
        return previous;
    g_focus = hWnd;
    if (WindowObject* top = window ? PeekWindowObject(TopLevelOf(hWnd)) : nullptr)
        top->lastFocus = hWnd;
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (window && g_focus == hWnd) {
        // The focus brings its top-level window to the front of the keyboard, as on Windows.
        if (window->widget) {
            window->widget->setFocus(Qt::OtherFocusReason);
            if (!window->widget->isActiveWindow() && window->widget->isVisible())
                window->widget->activateWindow();
        }
        SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND WINAPI GetFocus()
{
    return g_focus && IsWindow(g_focus) ? g_focus : nullptr;
}
