// Painting windows through WM_PAINT and WM_NCPAINT, the overlay of drawing outside painting, and the
// calls that begin, end and ask for painting.
#include "window/window_paint.h"

#include "window/gdi_dc.h"
#include "window/window_input.h"
#include "window/window_table.h"

#include "kernel/fail.h"

#include <map>

namespace platform::window {
namespace {

// Turns a widget's paint event into WM_PAINT and WM_NCPAINT and lets the window's procedure decide
// what is drawn. PaintThroughMessages records the event in t_painting and sends the messages; if
// WM_PAINT reaches the default procedure, PaintWidgetItself hands the recorded event to the
// widget, and BeginPaint reads its rectangle from the same record. Drawing done outside painting
// is kept in one image per window and laid over the result at the end of each paint, until an
// invalidation drops it.
struct Painting {
    QWidget* widget = nullptr;
    QPaintEvent* event = nullptr;
    bool delivered = false;
};
thread_local Painting t_painting;

// Keyed by window handle. References to the images stay valid while other entries come and go, as
// std::map doesn't move its elements.
std::map<HWND, QImage>& Overlays()
{
    static std::map<HWND, QImage> overlays;
    return overlays;
}

void ShowOverlay(const WindowObject& window)
{
    const auto found = Overlays().find(window.handle);
    if (found == Overlays().end())
        return;
    QPainter painter(window.widget.data());
    painter.drawImage(0, 0, found->second);
}

// QRect takes its corner points as inclusive, while a RECT excludes right and bottom. {0, 0, 10,
// 5} becomes the corners (0, 0) and (9, 4), which is again 10 by 5.
QRect QtRect(const RECT& rect)
{
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

} // namespace

void PaintThroughMessages(WindowObject& window, QPaintEvent& event)
{
    // Painting can nest when a procedure causes another widget to paint, so the outer state is
    // kept and put back at the end.
    const Painting outer = t_painting;
    t_painting = Painting{window.widget.data(), &event, false};
    // The handle is copied because the WM_PAINT procedure may destroy the window, after which the
    // reference must not be used; the record is looked up afresh below.
    const HWND handle = window.handle;
    SendMessageA(handle, WM_PAINT, 0, 0);
    if (WindowObject* painted = PeekWindowObject(handle); painted && painted->widget) {
        // Sent after WM_PAINT so that the frame lies over the content; 1 in wParam stands for the
        // whole window. The overlay goes on top of both.
        SendMessageA(handle, WM_NCPAINT, 1, 0);
        ShowOverlay(*painted);
    }
    t_painting = outer;
}

void PaintWidgetItself(WindowObject& window)
{
    // Does nothing unless this very widget is being painted and hasn't yet had its event, so a
    // WM_PAINT sent at another time draws nothing.
    if (!window.widget || t_painting.widget != window.widget.data() || t_painting.delivered)
        return;
    // Set before the delivery, so that a WM_PAINT arriving while the widget draws can't deliver
    // the event a second time.
    t_painting.delivered = true;
    DeliverEvent(window.widget.data(), *t_painting.event);
}

const QWidget* PaintingWidget()
{
    return t_painting.widget;
}

QRect PaintingRect()
{
    return t_painting.event ? t_painting.event->rect() : QRect();
}

QImage& OverlayOf(const WindowObject& window)
{
    QImage& overlay = Overlays()[window.handle];
    const QSize size = window.widget ? window.widget->size() : QSize();
    // The image follows the widget's size. Earlier drawing is kept from the top left corner, a
    // larger widget gains transparent space and a smaller one cuts the rest off.
    if (overlay.size() != size) {
        QImage resized(size, QImage::Format_ARGB32_Premultiplied);
        resized.fill(Qt::transparent);
        if (!overlay.isNull()) {
            QPainter copy(&resized);
            copy.drawImage(0, 0, overlay);
        }
        overlay = resized;
    }
    return overlay;
}

void ForgetOverlay(HWND window)
{
    Overlays().erase(window);
}

} // namespace platform::window

using namespace platform::window;

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window || !lpPaint)
        return window ? platform::Fail(ERROR_INVALID_PARAMETER, HDC{nullptr}) : nullptr;
    HDC dc = GetDC(hWnd);
    const bool painting = window->widget && PaintingWidget() == window->widget.data();
    const QRect area = painting ? PaintingRect() : QRect();
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = dc;
    // Right and bottom are computed from width and height because QRect::right() is one less than
    // the exclusive edge a RECT needs. Outside painting the area is empty and gives all zeros.
    lpPaint->rcPaint = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (!lpPaint)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return FALSE;
    // A window that invalidates itself while it paints (to have its children drawn again over what it
    // erased) is done with: the toolkit paints the children after it in the same pass.
    if (window->widget && PaintingWidget() == window->widget.data())
        return TRUE;
    // The whole overlay goes, even when only a part is invalidated; otherwise old drawing would be
    // laid over the new content.
    ForgetOverlay(hWnd);
    if (window->widget)
        lpRect ? window->widget->update(QtRect(*lpRect)) : window->widget->update();
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT*)
{
    return FindWindowObject(hWnd) ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND hWnd)
{
    WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return FALSE;
    // repaint() paints before it returns, unlike update(). A hidden widget is skipped and the call
    // still succeeds.
    if (window->widget && window->widget->isVisible())
        window->widget->repaint();
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags)
{
    // Invalidation comes first, so that an immediate update below already paints without the old
    // overlay.
    if ((flags & RDW_INVALIDATE) && !InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) ? TRUE : FALSE))
        return FALSE;
    return (flags & RDW_UPDATENOW) ? UpdateWindow(hWnd) : (FindWindowObject(hWnd) ? TRUE : FALSE);
}
