// Input goes through messages and the thread's queue as on Windows. A key press of a widget is posted
// as WM_KEYDOWN (or WM_SYSKEYDOWN) with its virtual key, scan code and flags, and its text waits for
// TranslateMessage; a mouse or wheel event is posted as its message, with the event kept beside it. The
// loops take them in order, so hooks, IsDialogMessage and the program's own loop see them first. A mouse
// message is routed when it is taken (to the capture window, after WM_SETCURSOR, and WM_MOUSEACTIVATE
// for a press into a window that was not active); the widget gets its own event back when the message
// reaches the default procedure, at that moment, so what a procedure does before and after the default
// handling comes before and after the widget's own reaction (a button clicks inside its WM_LBUTTONUP,
// between what its subclasses do around it). A message a procedure keeps from the default procedure
// keeps the event from the widget; a key reaches the widget as a fresh event made by the default
// procedure. The wheel is the keyboard's kind of input: it goes to the window with the focus, wherever
// the pointer is, and only a control that uses it hands its widget the event. A click that gives the
// focus moves it when its press is dispatched, after the keys queued before it, as on Windows where the
// control takes the focus while it handles the press: keys typed before a click go where the focus was.
#include "window/window_input.h"

#include "window/window_class.h"
#include "window/window_focus.h"
#include "window/window_keys.h"
#include "window/window_paint.h"
#include "window/window_pointer.h"
#include "window/window_queue.h"
#include "window/window_table.h"

#include "kernel/codepage_registry.h"

#include <win/window_relations.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <map>
#include <memory>
#include <utility>

namespace platform::window {
namespace {

// The event the layer is handing to a widget past the bridge.
thread_local const QEvent* t_layerEvent = nullptr;
thread_local const QWidget* t_layerWidget = nullptr;

// The widget's own mouse or wheel event behind the message being dispatched, until the default
// procedure hands it over.
struct Origin {
    const QWidget* widget = nullptr;
    QEvent* event = nullptr;
};
thread_local Origin t_origin;

// A mouse or wheel event waiting in the queue as its message, under the message's time stamp.
struct QueuedPointer {
    QPointer<QWidget> widget;  // the widget the window system gave the event to
    std::unique_ptr<QEvent> event;
    UINT message;
    HWND activeBefore;  // for a press: the active top-level window before the press
    HWND focus;         // for a press: the window it gives the focus to, null for none
};
constexpr std::size_t kMostQueuedPointers = 512;  // what no loop took or dispatched is dropped past this

std::map<DWORD, QueuedPointer>& QueuedPointers()
{
    static std::map<DWORD, QueuedPointer> queued;
    return queued;
}

// The active top-level window when the window system's last press arrived at a top-level window, before
// the toolkit moved the focus for it; the press is known by its time stamp.
struct PressSeen {
    ulong timestamp = 0;
    HWND active = nullptr;
    bool seen = false;
};
PressSeen g_pressSeen;

// Whether the Alt key now held has been used with another key (its release is then no system key).
bool g_altUsed = false;

// The window the toolkit gave the focus to for the press it is delivering, until the press is queued.
HWND g_clickFocus = nullptr;

HWND TakeClickFocus()
{
    return std::exchange(g_clickFocus, nullptr);
}

// Moves the focus for a press the layer does not queue, at once.
void FocusForUnqueuedPress()
{
    if (const HWND window = TakeClickFocus(); window && IsWindow(window))
        SetFocus(window);
}

// A window the window system activates takes the focus back where the layer had it last in that
// window, as the dialog manager gives it back on activation, not on the widget the toolkit picks (which
// moves on by itself past a control that is disabled); a focus already there stays.
void FocusActivatedWindow(HWND picked)
{
    const HWND top = TopLevelOf(picked);
    if (const HWND focus = GetFocus(); focus && TopLevelOf(focus) == top)
        return;
    const HWND last = LastFocusIn(top);
    SetFocus(last && last != top ? last : picked);
}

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

bool IsPress(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// The active top-level window before the press: as the top-level window saw it arrive, else (an event
// sent to the widget alone) as it is now.
HWND ActiveBefore(const QInputEvent& press)
{
    return g_pressSeen.seen && g_pressSeen.timestamp == press.timestamp() ? g_pressSeen.active : GetForegroundWindow();
}

void PostPointer(const MSG& message, QWidget& watched, const QInputEvent& event)
{
    auto& queued = QueuedPointers();
    const DWORD stamp = PostInput(message);
    const bool press = IsPress(message.message);
    queued[stamp] = QueuedPointer{&watched, std::unique_ptr<QEvent>(event.clone()), message.message,
                                  press ? ActiveBefore(event) : nullptr, press ? TakeClickFocus() : nullptr};
    while (queued.size() > kMostQueuedPointers)
        queued.erase(queued.begin());
}

// False lets the widget have the event itself. `watched` is the window's widget or its viewport.
bool PostMouse(WindowObject& window, QWidget& watched, QMouseEvent& mouse)
{
    const UINT message = MouseMessageOf(mouse, window);
    if (message == 0)
        return false;
    const QPoint point = watched.mapTo(window.widget.data(), mouse.position().toPoint());
    const QPoint screen = mouse.globalPosition().toPoint();
    PostPointer(MSG{window.handle, message, MouseKeys(mouse.buttons(), mouse.modifiers()), MAKELPARAM(point.x(), point.y()),
                    0, POINT{screen.x(), screen.y()}},
                watched, mouse);
    return true;
}

// The window of the layer that a widget's input belongs to: the widget's own, else the nearest one
// around it inside the same top-level widget (a scroll area around its viewport and bars); null for a
// widget of no window (a combo box's open list, the toolkit's own dialogs).
WindowObject* LayerWindowAround(QWidget* widget)
{
    for (QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget())
        if (WindowObject* window = WindowOfWidget(at))
            return window;
    return nullptr;
}

// A turn of the wheel over any widget of a window is posted for the window with the focus, which the
// queue addresses it to when it is taken (without a focus window it stays with the top-level window
// under the pointer); the widget under the pointer never takes it itself. Sideways wheels have no
// message and turn nothing.
void PostWheel(const WindowObject& under, QWidget& receiver, const QWheelEvent& wheel)
{
    const int delta = wheel.angleDelta().y();
    if (delta == 0)
        return;
    const QPoint screen = wheel.globalPosition().toPoint();
    const WPARAM wParam = MAKEWPARAM(MouseKeys(wheel.buttons(), wheel.modifiers()), static_cast<WORD>(static_cast<short>(delta)));
    PostPointer(MSG{TopLevelOf(under.handle), WM_MOUSEWHEEL, wParam, MAKELPARAM(screen.x(), screen.y()), 0,
                    POINT{screen.x(), screen.y()}},
                receiver, wheel);
}

bool IsPressEvent(const QEvent& event)
{
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
}

// Whether the bridge queues the widget's mouse input: the widget of a window, or a scroll area's viewport.
bool QueuesMouseOf(const QWidget& widget)
{
    if (WindowOfWidget(&widget))
        return true;
    auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget && WindowOfWidget(area);
}

// Sees every event before the widgets do. Notes the active window before the toolkit gives the focus
// for a press (the press comes to the top-level window first), moves the focus for a press that no
// window queues (a scroll bar of a list), and takes the wheel from the widgets of the layer's windows.
class InputWatcher final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (IsPressEvent(*event) && watched->isWindowType())
            g_pressSeen = {static_cast<QInputEvent*>(event)->timestamp(), GetForegroundWindow(), true};
        if (IsPressEvent(*event) && watched->isWidgetType() && !QueuesMouseOf(static_cast<QWidget&>(*watched)))
            FocusForUnqueuedPress();
        if (event->type() != QEvent::Wheel || event == t_layerEvent || !watched->isWidgetType())
            return false;
        auto& receiver = static_cast<QWidget&>(*watched);
        const WindowObject* under = LayerWindowAround(&receiver);
        if (!under || under->destroying)
            return false;
        PostWheel(*under, receiver, static_cast<QWheelEvent&>(*event));
        return true;
    }
};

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
        if (IsMouseEvent(*event)) {
            if (PostMouse(*window, widget, static_cast<QMouseEvent&>(*event)))
                return true;
            if (IsPressEvent(*event))
                FocusForUnqueuedPress();
            return false;
        }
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
            // doing: the layer's focus stays until the program or a click moves it. A click's focus
            // waits for its press, which comes next.
            const Qt::FocusReason reason = static_cast<QFocusEvent&>(*event).reason();
            if (reason == Qt::MouseFocusReason) {
                g_clickFocus = handle_;
                return false;
            }
            if (reason == Qt::ActiveWindowFocusReason) {
                FocusActivatedWindow(handle_);
                return false;
            }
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
    static bool watchingInput = false;
    if (!watchingInput) {
        QApplication::instance()->installEventFilter(new InputWatcher(QApplication::instance()));
        watchingInput = true;
    }
    auto* bridge = new EventBridge(window.handle);
    bridge->setParent(window.widget.data());
    window.widget->installEventFilter(bridge);
    window.widget->setMouseTracking(true);  // WM_MOUSEMOVE comes without a button held too
    // The wheel never moves the focus: it goes to the window that has it.
    constexpr int kWheelBit = Qt::WheelFocus & ~Qt::StrongFocus;
    window.widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(window.widget->focusPolicy() & ~kWheelBit));
    window.widget->setAttribute(Qt::WA_NoMousePropagation);  // a parent never gets its child's mouse input
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window.widget.data())) {
        area->viewport()->installEventFilter(bridge);
        area->viewport()->setMouseTracking(true);
        area->viewport()->setAttribute(Qt::WA_NoMousePropagation);
    }
}

void RoutePointerMessage(MSG& message)
{
    const auto found = QueuedPointers().find(message.time);
    if (found == QueuedPointers().end() || found->second.message != message.message || message.message == WM_MOUSEWHEEL)
        return;
    POINT at{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    HWND answering = message.hwnd;
    const LRESULT hit = CaptureWindow() ? HTCLIENT : HitTest(message.hwnd, message.pt, answering);
    const HWND target = RouteMouseMessage(message.hwnd, message.message, message.wParam, at, hit);
    message.hwnd = target;
    message.lParam = MAKELPARAM(at.x, at.y);
    const HWND top = TopLevelOf(target);
    if (IsPress(message.message) && top && top != found->second.activeBefore)
        SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                     MAKELPARAM(static_cast<WORD>(hit), message.message));
    // A press on a sizing border is the answering window's own, outside its client area.
    if (message.message == WM_LBUTTONDOWN && hit == HTBOTTOMRIGHT) {
        QueuedPointers().erase(found);
        message = MSG{answering, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(message.pt.x, message.pt.y),
                      message.time, message.pt};
    }
}

void ForgetPointerEvent(const MSG& message)
{
    const auto found = QueuedPointers().find(message.time);
    if (found != QueuedPointers().end() && found->second.message == message.message)
        QueuedPointers().erase(found);
}

LRESULT SendDispatched(const MSG& message)
{
    auto& queued = QueuedPointers();
    const auto found = queued.find(message.time);
    if (found == queued.end() || found->second.message != message.message)
        return SendMessageA(message.hwnd, message.message, message.wParam, message.lParam);
    const QueuedPointer pointer = std::move(found->second);
    queued.erase(found);
    if (pointer.focus && IsWindow(pointer.focus))
        SetFocus(pointer.focus);
    const Origin outer = t_origin;
    t_origin = {pointer.widget.data(), pointer.widget ? pointer.event.get() : nullptr};
    const LRESULT result = SendMessageA(message.hwnd, message.message, message.wParam, message.lParam);
    t_origin = outer;
    return result;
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
    // A scroll area scrolls its viewport wherever the pointer is (over its header, or outside it).
    auto* area = qobject_cast<QAbstractScrollArea*>(window.widget.data());
    QWidget* target = area ? area->viewport() : window.widget.data();
    if (QEvent* own = TakeOrigin(target)) {
        SendToWidget(target, *own);
        return;
    }
    const QPoint screen(GET_X_LPARAM(screenPosition), GET_Y_LPARAM(screenPosition));
    QWheelEvent made(target->mapFromGlobal(QPointF(screen)), screen, QPoint(), QPoint(0, GET_WHEEL_DELTA_WPARAM(wParam)),
                     HeldButtons(GET_KEYSTATE_WPARAM(wParam)), HeldModifiers(), Qt::NoScrollPhase, false);
    SendToWidget(target, made);
}

LRESULT ScrollAreaWheel(WindowObject& window, WPARAM wParam, LPARAM screenPosition)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(window.widget.data());
    if (!area || !area->verticalScrollBar()->isVisibleTo(area))
        return DefWindowProcA(window.handle, WM_MOUSEWHEEL, wParam, screenPosition);
    DeliverWheel(window, wParam, screenPosition);
    return 0;
}

} // namespace platform::window
