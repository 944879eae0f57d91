// The frame of top-level windows. A window's rectangle holds the frame the window manager draws, as
// on Windows, so a program that fits a window to the work area fits it whole; the client area is the
// widget. The window system's own changes of a window's size (a person dragging the frame, the window
// manager maximising it, a size set from outside) come as the widget's spontaneous events and are
// told with WM_SIZE, once for each size and state.
#include "window/window_frame.h"

#include "window/window_table.h"

#include <win/window_relations.h>

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

namespace platform::window {
namespace {

// The frame of the last window the window manager showed with a caption.
QMargins g_captionFrame;

bool HasCaption(const WindowObject& window)
{
    return (window.style & WS_CAPTION) == WS_CAPTION;
}

// The frame the window manager drew around a shown top-level window, none before it has.
std::optional<QMargins> DrawnFrame(const WindowObject& window)
{
    const QWidget* widget = window.widget.data();
    if (!widget || !widget->isWindow() || !widget->isVisible())
        return std::nullopt;
    const QRect outer = widget->frameGeometry();
    const QRect inner = widget->geometry();
    const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    if (drawn.isNull())
        return std::nullopt;
    if (HasCaption(window))
        g_captionFrame = drawn;
    return drawn;
}

bool HasTrackingSizes(const WindowObject& window)
{
    if (window.style & WS_CHILD)
        return false;
    return (window.style & WS_THICKFRAME) || !(window.style & WS_POPUP);
}

WPARAM ShownAs(const WindowObject& window)
{
    if (!window.widget || !window.widget->isWindow())
        return SIZE_RESTORED;
    return window.widget->isMinimized() ? SIZE_MINIMIZED : window.widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// The client size WM_SIZE tells: none while minimised.
QSize ToldClientSize(const WindowObject& window, WPARAM kind)
{
    RECT client{};
    GetClientRect(window.handle, &client);
    return kind == SIZE_MINIMIZED ? QSize(0, 0) : QSize(client.right, client.bottom);
}

// The window's tracking sizes (frame included) as WM_GETMINMAXINFO answers them: without an answer no
// minimum and no maximum; the maximised size and place are the window manager's.
MINMAXINFO AskTrackingSizes(WindowObject& window)
{
    const QSize screen = window.widget && window.widget->screen() ? window.widget->screen()->availableSize() : QSize();
    MINMAXINFO info{};
    info.ptMaxSize = POINT{screen.width(), screen.height()};
    info.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    SendMessageA(window.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

QSize Limited(QSize size, const MINMAXINFO& info)
{
    const QSize lowest(std::max<LONG>(info.ptMinTrackSize.x, 0), std::max<LONG>(info.ptMinTrackSize.y, 0));
    const QSize highest(std::max<LONG>(info.ptMaxTrackSize.x, lowest.width()), std::max<LONG>(info.ptMaxTrackSize.y, lowest.height()));
    return size.expandedTo(lowest).boundedTo(highest);
}

// The widget's own limits follow the window's, for the window manager to keep to while it sizes it.
void GiveLimitsToWidget(WindowObject& window, const MINMAXINFO& info)
{
    const QMargins frame = FrameOf(window);
    const QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize lowest = Limited(QSize(0, 0), info).shrunkBy(frame).expandedTo(QSize(0, 0));
    const QSize highest = Limited(unbounded, info);
    window.widget->setMinimumSize(lowest);
    window.widget->setMaximumSize(highest == unbounded ? unbounded : highest.shrunkBy(frame).expandedTo(lowest));
}

void TellIfChanged(WindowObject& window)
{
    const WPARAM kind = ShownAs(window);
    if (window.sizeUntold || ToldClientSize(window, kind) != window.toldSize || kind != window.toldKind)
        TellSize(window);
}

// A size the window system gave a window below its tracking minimum (set from outside without a
// window manager) is put back to the minimum.
void KeepTrackingMinimum(WindowObject& window)
{
    if (!HasTrackingSizes(window) || ShownAs(window) != SIZE_RESTORED)
        return;
    QWidget& widget = *window.widget;
    const QMargins frame = FrameOf(window);
    const QSize kept = Limited(widget.size().grownBy(frame), AskTrackingSizes(window)).shrunkBy(frame);
    if (kept != widget.size())
        widget.resize(kept);
}

// A window sized before the window manager framed it keeps its whole size once the frame is drawn
// otherwise than it was taken: the client takes the difference.
void FitToDrawnFrame(WindowObject& window)
{
    const std::optional<QMargins> drawn = DrawnFrame(window);
    if (!window.sizedUnframed || !drawn)
        return;
    const WindowObject::SizedUnframed sized = *std::exchange(window.sizedUnframed, std::nullopt);
    QWidget& widget = *window.widget;
    if (*drawn == sized.frame || widget.size() != sized.client || ShownAs(window) != SIZE_RESTORED)
        return;  // the frame came out as taken, or the client was sized since
    widget.resize(sized.client.grownBy(sized.frame).shrunkBy(*drawn).expandedTo(QSize(0, 0)));
    TellIfChanged(window);
}

class SystemSizeWatcher final : public QObject {
public:
    explicit SystemSizeWatcher(HWND window) : window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        WindowObject* window = PeekWindowObject(window_);
        if (!window || window->destroying || !window->widget)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:  // the window manager's frame is known once the framed window has moved
            KeepLimitsFramed(*window);
            FitToDrawnFrame(*window);  // at once for a frame known before (as the offscreen platform's is)
            break;
        case QEvent::Resize:
            if (event->spontaneous())
                TellSoon();
            break;
        case QEvent::WindowStateChange:
            TellSoon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The widget's limits are the window's less its frame: given again whenever the frame changes (a
    // window shown before the window manager framed it took none).
    void KeepLimitsFramed(WindowObject& window)
    {
        const QMargins frame = FrameOf(window);
        if (!HasTrackingSizes(window) || (limitsGiven_ && limitsFrame_ == frame))
            return;
        limitsGiven_ = true;
        limitsFrame_ = frame;
        GiveLimitsToWidget(window, AskTrackingSizes(window));
    }

    // The window system changes a size and a state one after the other (a maximised window is sized,
    // then said to be maximised): the window hears them together, once the events in hand are done.
    void TellSoon()
    {
        if (std::exchange(tellPending_, true))
            return;
        QTimer::singleShot(0, this, [this] {
            tellPending_ = false;
            WindowObject* window = PeekWindowObject(window_);
            if (!window || window->destroying || !window->widget || !window->widget->isVisible())
                return;
            KeepLimitsFramed(*window);
            FitToDrawnFrame(*window);
            KeepTrackingMinimum(*window);
            TellIfChanged(*window);
        });
    }

    HWND window_;
    bool tellPending_ = false;
    bool limitsGiven_ = false;
    QMargins limitsFrame_;
};

} // namespace

QMargins FrameOf(const WindowObject& window)
{
    if (const std::optional<QMargins> drawn = DrawnFrame(window))
        return *drawn;
    return window.widget && window.widget->isWindow() && HasCaption(window) ? g_captionFrame : QMargins();
}

QSize ClientSizeOf(WindowObject& window, QSize whole)
{
    if (!window.widget || !window.widget->isWindow())
        return whole;
    if (HasTrackingSizes(window)) {
        const MINMAXINFO info = AskTrackingSizes(window);
        GiveLimitsToWidget(window, info);
        whole = Limited(whole, info);
    }
    return whole.shrunkBy(FrameOf(window)).expandedTo(QSize(0, 0));
}

void NoteClientSized(WindowObject& window)
{
    window.sizedUnframed.reset();
    if (window.widget && window.widget->isWindow() && !DrawnFrame(window))
        window.sizedUnframed = WindowObject::SizedUnframed{FrameOf(window), window.widget->size()};
}

void TellSize(WindowObject& window)
{
    const WPARAM kind = ShownAs(window);
    const QSize size = ToldClientSize(window, kind);
    window.sizeUntold = false;
    window.toldSize = size;
    window.toldKind = kind;
    SendMessageA(window.handle, WM_SIZE, kind, MAKELPARAM(size.width(), size.height()));
}

void WatchWindowSystemSizes(WindowObject& window)
{
    auto* watcher = new SystemSizeWatcher(window.handle);
    watcher->setParent(window.widget.data());
    window.widget->installEventFilter(watcher);
}

} // namespace platform::window
