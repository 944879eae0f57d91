// The mouse capture: one window of the thread gets every mouse message until it releases it or another
// window takes it. The window's widget also grabs the toolkit's mouse, so the pointer is followed off
// the window.
#include "window/window_pointer.h"
#include "window/window_table.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace platform::window {
namespace {

HWND g_capture = nullptr;

// A window that goes away while it has the capture gives the toolkit's mouse back at once, before its
// widget is deleted.
class DestroyWatcher final : public QObject {
public:
    explicit DestroyWatcher(HWND window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const WindowObject* window = PeekWindowObject(window_);
        if (event->type() == QEvent::Hide && (!window || window->destroying) && g_capture == window_) {
            g_capture = nullptr;
            if (QWidget::mouseGrabber() == watched)
                static_cast<QWidget*>(watched)->releaseMouse();
        }
        return false;
    }

private:
    HWND window_;
};

void Grab(const WindowObject& window)
{
    constexpr const char* kWatched = "platformCaptureWatched";
    if (!window.widget || !window.widget->isVisible())
        return;
    if (!window.widget->property(kWatched).toBool()) {
        window.widget->setProperty(kWatched, true);
        auto* watcher = new DestroyWatcher(window.handle);
        watcher->setParent(window.widget.data());
        window.widget->installEventFilter(watcher);
    }
    window.widget->grabMouse();
}

void Ungrab(HWND handle)
{
    const WindowObject* window = PeekWindowObject(handle);
    if (window && window->widget && QWidget::mouseGrabber() == window->widget.data())
        window->widget->releaseMouse();
}

} // namespace

HWND CaptureWindow()
{
    const WindowObject* window = PeekWindowObject(g_capture);
    if (!window || window->destroying)
        g_capture = nullptr;
    return g_capture;
}

} // namespace platform::window

using namespace platform::window;

HWND WINAPI SetCapture(HWND hWnd)
{
    const WindowObject* window = FindWindowObject(hWnd);
    if (!window)
        return nullptr;
    const HWND previous = CaptureWindow();
    if (previous == hWnd)
        return previous;
    g_capture = hWnd;
    if (previous) {
        Ungrab(previous);
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    Grab(*window);
    return previous;
}

BOOL WINAPI ReleaseCapture()
{
    const HWND previous = CaptureWindow();
    if (!previous)
        return TRUE;
    g_capture = nullptr;
    Ungrab(previous);
    SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture()
{
    return CaptureWindow();
}
