// Placement of top-level windows, the work area and the cursor position.
#include "window/window_application.h"
#include "window/window_frame.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

using namespace platform::window;

// Reports placement, work area and cursor position by translating Qt's geometry into Win32
// structures. Arguments are checked before anything is written, so a failed call leaves the
// caller's structure alone.
BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return FALSE;
    // The caller has to fill in length beforehand.
    if (!lpwndpl || lpwndpl->length != sizeof(WINDOWPLACEMENT))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    QWidget* widget = window->widget.data();
    lpwndpl->flags = 0;
    // Hidden is asked first, since a hidden widget can still be marked minimized or maximized.
    lpwndpl->showCmd = !widget || widget->isHidden() ? SW_HIDE
                       : widget->isMinimized()        ? SW_SHOWMINIMIZED
                       : widget->isMaximized()        ? SW_SHOWMAXIMIZED
                                                      : SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = POINT{-1, -1};
    lpwndpl->ptMaxPosition = POINT{-1, -1};
    // For a maximized or minimized top-level window this is the geometry it returns to. Without a
    // valid one, the present geometry stands in.
    const QRect normal = widget ? (widget->isWindow() ? widget->normalGeometry() : widget->geometry()) : QRect();
    QRect shown = normal.isValid() ? normal : (widget ? widget->geometry() : QRect());
    if (widget && widget->isWindow())
        shown = shown.marginsAdded(FrameOf(*window));  // the whole window, as its rectangle
    // RECT's right and bottom lie just outside, while QRect::right() is the last column inside:
    // left 10 and width 100 give 110, not 109.
    lpwndpl->rcNormalPosition = RECT{shown.left(), shown.top(), shown.left() + shown.width(), shown.top() + shown.height()};
    return TRUE;
}

BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT)
{
    if (uiAction != SPI_GETWORKAREA || !pvParam)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    EnsureApplication();
    // Qt knows its screens once the application exists, hence EnsureApplication before it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return platform::Fail(ERROR_NOT_FOUND);
    const QRect area = screen->availableGeometry();
    *static_cast<RECT*>(pvParam) = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    EnsureApplication();
    const QPoint at = QCursor::pos();
    *lpPoint = POINT{at.x(), at.y()};
    return TRUE;
}
