// Input goes through messages as on Windows. A key press of a widget is posted as WM_KEYDOWN (or
// WM_SYSKEYDOWN) with its virtual key, scan code and flags, and its text waits for TranslateMessage; the
// widget sees the key only when a message reaches the class's default procedure, which sends the widget
// a fresh event. Mouse and wheel events are sent as messages at once; the widget gets its own event
// when the message reaches the default procedure, at that moment, so what a procedure does before and
// after the default handling comes before and after the widget's own reaction (a button clicks inside
// its WM_LBUTTONUP, between what its subclasses do around it). A message a procedure keeps from the
// default procedure keeps the event from the widget.
#include "window/window_input.h"

#include "window/window_class.h"
#include "window/window_keys.h"
#include "window/window_paint.h"
#include "window/window_pointer.h"
#include "window/window_queue.h"
#include "window/window_table.h"

#include "kernel/codepage_registry.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace platform::window {
namespace {

// The event the layer is handing to a widget past the bridge.
thread_local const QEvent* t_layerEvent = nullptr;
thread_local const QWidget* t_layerWidget = nullptr;

// The widget's own mouse or wheel event behind the message being sent, until the default procedure
// hands it over.
struct Origin {
    const QWidget* widget = nullptr;
    QEvent* event = nullptr;
};
thread_local Origin t_origin;

// Whether the Alt key now held has been used with another key (its release is then no system key).
bool g_altUsed = false;

void SendToWidget(QWidget* widget, QEvent& event)
{
    const QEvent* outerEvent = t_layerEvent;
    const QWidget* outerWidget = t_layerWidget;
    t_layerEvent = &event;
    t_layerWidget = widget;
    QApplication::sendEvent(widget, &event);
    t_layerEvent = outerEvent;
    t_layerWidget = outerWidget;
}

// Sends the message with the widget's event as its origin; the event is the widget's once the message
// has reached the default procedure.
void SendWithOrigin(HWND target, UINT message, WPARAM wParam, LPARAM lParam, const QWidget& widget, QEvent& event)
{
    const Origin outer = t_origin;
    t_origin = {&widget, &event};
    SendMessageA(target, message, wParam, lParam);
    t_origin = outer;
}

// The origin event, when the message now at the default procedure of this widget came from it (once).
QEvent* TakeOrigin(const QWidget* widget)
{
    if (!t_origin.event || t_origin.widget != widget)
        return nullptr;
    QEvent* event = t_origin.event;
    t_origin.event = nullptr;
    return event;
}

LPARAM KeyData(const KeyCode& code, bool release, bool repeat, bool altDown)
{
    DWORD data = 1 | (static_cast<DWORD>(code.scanCode) << 16);
    if (code.extended)
        data |= 1u << 24;
    if (altDown)
        data |= 1u << 29;
    if (repeat || release)
        data |= 1u << 30;
    if (release)
        data |= 1u << 31;
    return static_cast<LPARAM>(data);
}

DWORD PostKeyMessage(HWND handle, UINT kind, const KeyCode& code, LPARAM data)
{
    return PostInput(MSG{handle, kind, code.virtualKey, data, 0, {}});
}

// AltGr is Ctrl and Alt together for a Windows layout: both go down, as plain keys.
void PostAltGr(HWND handle, bool release, bool repeat)
{
    const KeyCode control{VK_CONTROL, 0x1D, false};
    const KeyCode alt{VK_MENU, 0x38, true};
    const UINT kind = release ? WM_KEYUP : WM_KEYDOWN;
    PostKeyMessage(handle, kind, control, KeyData(control, release, repeat, false));
    PostKeyMessage(handle, kind, alt, KeyData(alt, release, repeat, false));
}

void PostKey(HWND handle, const QKeyEvent& key, bool release)
{
    if (release && key.isAutoRepeat())
        return;  // a held key repeats its key-down only
    if (key.key() == Qt::Key_AltGr) {
        PostAltGr(handle, release, key.isAutoRepeat());
        return;
    }
    const KeyCode code = KeyCodeOf(key);
    if (code.virtualKey == 0)
        return;
    const bool isAlt = code.virtualKey == VK_MENU;
    const bool altDown = isAlt ? !release : (key.modifiers() & Qt::AltModifier) != 0;
    const bool controlDown = (key.modifiers() & Qt::ControlModifier) != 0 && code.virtualKey != VK_CONTROL;
    if (isAlt && !release && !key.isAutoRepeat())
        g_altUsed = false;
    else if (!isAlt && altDown && !release)
        g_altUsed = true;
    // Alt held (without Ctrl, which makes AltGr keys) and F10 make system keys; Alt's own release is one
    // only when no other key went down while it was held.
    const bool system = !controlDown && (isAlt ? !(release && g_altUsed) : altDown || code.virtualKey == VK_F10);
    const UINT kind = system ? (release ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (release ? WM_KEYUP : WM_KEYDOWN);
    const DWORD stamp = PostKeyMessage(handle, kind, code, KeyData(code, release, key.isAutoRepeat(), system && altDown));
    if (!release)
        RecordTypedKey(stamp, key);
}

// Text an input method (or the window system's composing) commits arrives as typed characters; a
// composition still in progress is shown by the widget itself.
bool TypeCommitted(HWND handle, QWidget& widget, const QInputMethodEvent& input)
{
    if (input.commitString().isEmpty())
        return false;
    for (const char byte : WideToAnsi(input.commitString().toStdU16String()))
        PostInput(MSG{handle, WM_CHAR, static_cast<BYTE>(byte), 1, 0, {}});
    if (!input.preeditString().isEmpty()) {
        QInputMethodEvent shown(input.preeditString(), input.attributes());
        SendToWidget(&widget, shown);
    }
    return true;
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// The message of a mouse event; 0 for buttons the layer has no message for. A second click is a
// double click only for a class that asks for them (CS_DBLCLKS).
UINT MouseMessageOf(const QMouseEvent& mouse, const WindowObject& window)
{
    if (mouse.type() == QEvent::MouseMove)
        return WM_MOUSEMOVE;
    const bool doubleClicks = window.windowClass && (window.windowClass->style & CS_DBLCLKS);
    const bool twice = mouse.type() == QEvent::MouseButtonDblClick && doubleClicks;
    const bool up = mouse.type() == QEvent::MouseButtonRelease;
    switch (mouse.button()) {
    case Qt::LeftButton:
        return up ? WM_LBUTTONUP : twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    case Qt::RightButton:
        return up ? WM_RBUTTONUP : twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    case Qt::MiddleButton:
        return up ? WM_MBUTTONUP : twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    default:
        return 0;
    }
}

// False lets the widget have the event itself. `watched` is the window's widget or its viewport.
bool SendMouse(WindowObject& window, QWidget& watched, QMouseEvent& mouse)
{
    const UINT message = MouseMessageOf(mouse, window);
    if (message == 0)
        return false;
    const QPoint point = watched.mapTo(window.widget.data(), mouse.position().toPoint());
    const WPARAM keys = MouseKeys(mouse.buttons(), mouse.modifiers());
    POINT at{point.x(), point.y()};
    const HWND target = RouteMouseMessage(window.handle, message, keys, at);
    SendWithOrigin(target, message, keys, MAKELPARAM(at.x, at.y), watched, mouse);
    return true;
}

// The wheel turns over the window under the pointer; sideways wheels are left to the widget.
bool SendWheel(WindowObject& window, QWidget& watched, QWheelEvent& wheel)
{
    const int delta = wheel.angleDelta().y();
    if (delta == 0)
        return false;
    const QPoint screen = wheel.globalPosition().toPoint();
    const WPARAM wParam = MAKEWPARAM(MouseKeys(wheel.buttons(), wheel.modifiers()), static_cast<WORD>(static_cast<short>(delta)));
    SendWithOrigin(window.handle, WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x(), screen.y()), watched, wheel);
    return true;
}

bool IsMouseEvent(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

class EventBridge final : public QObject {
public:
    explicit EventBridge(HWND handle) : QObject(nullptr), handle_(handle) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The layer's own event reaches its widget, and no parent window again as the widget's input.
        if (event == t_layerEvent)
            return watched != t_layerWidget;
        WindowObject* window = PeekWindowObject(handle_);
        if (!window || window->destroying)
            return false;
        auto& widget = static_cast<QWidget&>(*watched);
        if (IsMouseEvent(*event))
            return SendMouse(*window, widget, static_cast<QMouseEvent&>(*event));
        if (event->type() == QEvent::Wheel)
            return SendWheel(*window, widget, static_cast<QWheelEvent&>(*event));
        if (watched != window->widget.data())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            PostKey(handle_, static_cast<QKeyEvent&>(*event), event->type() == QEvent::KeyRelease);
            return true;
        case QEvent::InputMethod:
            return TypeCommitted(handle_, widget, static_cast<QInputMethodEvent&>(*event));
        case QEvent::FocusIn: {
            // The toolkit moving the focus on by itself (past a widget being hidden) is no user's
            // doing: the layer's focus stays until the program or a click moves it.
            const Qt::FocusReason reason = static_cast<QFocusEvent&>(*event).reason();
            if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && GetFocus() != handle_)
                SetFocus(handle_);
            return false;
        }
        case QEvent::Paint:
            PaintThroughMessages(*window, static_cast<QPaintEvent&>(*event));
            return true;
        case QEvent::Close:
            SendMessageA(handle_, WM_CLOSE, 0, 0);
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    HWND handle_;
};

// The widget that takes mouse input at a point of the window (a scroll area's viewport over its
// area); the point becomes that widget's own.
QWidget* MouseTarget(WindowObject& window, QPointF& at)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(window.widget.data());
    if (!area || !area->viewport()->geometry().contains(at.toPoint()))
        return window.widget.data();
    at -= area->viewport()->pos();
    return area->viewport();
}

Qt::MouseButtons HeldButtons(WPARAM keys)
{
    Qt::MouseButtons held;
    if (keys & MK_LBUTTON)
        held |= Qt::LeftButton;
    if (keys & MK_RBUTTON)
        held |= Qt::RightButton;
    if (keys & MK_MBUTTON)
        held |= Qt::MiddleButton;
    return held;
}

} // namespace

void DeliverEvent(QWidget* widget, QEvent& event)
{
    SendToWidget(widget, event);
}

void InstallEventBridge(WindowObject& window)
{
    auto* bridge = new EventBridge(window.handle);
    bridge->setParent(window.widget.data());
    window.widget->installEventFilter(bridge);
    window.widget->setMouseTracking(true);  // WM_MOUSEMOVE comes without a button held too
    window.widget->setAttribute(Qt::WA_NoMousePropagation);  // a parent never gets its child's mouse input
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window.widget.data())) {
        area->viewport()->installEventFilter(bridge);
        area->viewport()->setMouseTracking(true);
        area->viewport()->setAttribute(Qt::WA_NoMousePropagation);
    }
}

void DeliverMouse(WindowObject& window, UINT message, WPARAM keys, LPARAM position)
{
    if (!window.widget)
        return;
    QPointF at(GET_X_LPARAM(position), GET_Y_LPARAM(position));
    QWidget* target = MouseTarget(window, at);
    if (QEvent* own = TakeOrigin(target)) {
        SendToWidget(target, *own);
        return;
    }
    struct MouseKind {
        UINT message;
        QEvent::Type type;
        Qt::MouseButton button;
    };
    static const MouseKind kKinds[] = {
        {WM_MOUSEMOVE, QEvent::MouseMove, Qt::NoButton},
        {WM_LBUTTONDOWN, QEvent::MouseButtonPress, Qt::LeftButton},
        {WM_LBUTTONUP, QEvent::MouseButtonRelease, Qt::LeftButton},
        {WM_LBUTTONDBLCLK, QEvent::MouseButtonDblClick, Qt::LeftButton},
        {WM_RBUTTONDOWN, QEvent::MouseButtonPress, Qt::RightButton},
        {WM_RBUTTONUP, QEvent::MouseButtonRelease, Qt::RightButton},
        {WM_RBUTTONDBLCLK, QEvent::MouseButtonDblClick, Qt::RightButton},
        {WM_MBUTTONDOWN, QEvent::MouseButtonPress, Qt::MiddleButton},
        {WM_MBUTTONUP, QEvent::MouseButtonRelease, Qt::MiddleButton},
        {WM_MBUTTONDBLCLK, QEvent::MouseButtonDblClick, Qt::MiddleButton},
    };
    for (const MouseKind& kind : kKinds) {
        if (kind.message != message)
            continue;
        Qt::MouseButtons held = HeldButtons(keys);
        if (kind.type == QEvent::MouseButtonPress || kind.type == QEvent::MouseButtonDblClick)
            held |= kind.button;
        QMouseEvent event(kind.type, at, target->mapToGlobal(at), kind.button, held, HeldModifiers());
        SendToWidget(target, event);
        return;
    }
}

void DeliverWheel(WindowObject& window, WPARAM wParam, LPARAM screenPosition)
{
    if (!window.widget)
        return;
    const QPoint screen(GET_X_LPARAM(screenPosition), GET_Y_LPARAM(screenPosition));
    QPointF at = window.widget->mapFromGlobal(screen);
    QWidget* target = MouseTarget(window, at);
    bool taken = false;
    if (QEvent* own = TakeOrigin(target)) {
        own->accept();
        SendToWidget(target, *own);
        taken = own->isAccepted();
    } else {
        const QPoint delta(0, GET_WHEEL_DELTA_WPARAM(wParam));
        QWheelEvent made(at, screen, QPoint(), delta, HeldButtons(GET_KEYSTATE_WPARAM(wParam)), HeldModifiers(),
                         Qt::NoScrollPhase, false);
        SendToWidget(target, made);
        taken = made.isAccepted();
    }
    if (!taken && (window.style & WS_CHILD) && window.parent)
        SendMessageA(window.parent, WM_MOUSEWHEEL, wParam, screenPosition);
}

} // namespace platform::window
