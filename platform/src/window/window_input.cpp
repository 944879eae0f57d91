// Keyboard input goes through the queue as on Windows: a key press of a widget is posted as WM_KEYDOWN
// and the widget sees it only when a message reaches the class's default procedure, which sends the
// widget a fresh event. Mouse messages are sent at once; the widget gets its own event back when the
// message reaches the default procedure.
#include "window/window_input.h"

#include "window/window_paint.h"
#include "window/window_pointer.h"
#include "window/window_queue.h"
#include "window/window_table.h"

#include "kernel/codepage_registry.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <map>

namespace platform::window {
namespace {

struct KeyPair {
    int qtKey;
    WPARAM virtualKey;
};

const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},       {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},  {Qt::Key_F1, VK_F1},
};

// The widget receiving an event from the layer itself; the bridge lets such events through.
thread_local const QWidget* t_delivering = nullptr;
// The widget event behind the mouse message being sent, and whether a default procedure took it.
struct MouseOrigin {
    const QWidget* widget = nullptr;
    bool reached = false;
};
thread_local MouseOrigin t_mouseOrigin;

std::map<DWORD, std::string>& TypedTexts()
{
    static std::map<DWORD, std::string> texts;
    return texts;
}

void SendToWidget(QWidget* widget, QEvent& event)
{
    const QWidget* outer = t_delivering;
    t_delivering = widget;
    QApplication::sendEvent(widget, &event);
    t_delivering = outer;
}

LPARAM KeyData(bool release, bool repeat)
{
    DWORD data = 1;
    if (repeat)
        data |= 1u << 30;
    if (release)
        data |= 3u << 30;
    return static_cast<LPARAM>(data);
}

void PostKey(HWND handle, QKeyEvent& key, bool release)
{
    const WPARAM virtualKey = VirtualKeyOfQtKey(key.key());
    if (virtualKey == 0)
        return;
    // With Alt held (and for Alt itself) the keys are system keys, with the context bit 29 set.
    const bool system = (key.modifiers() & Qt::AltModifier) || virtualKey == VK_MENU;
    const UINT kind = system ? (release ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (release ? WM_KEYUP : WM_KEYDOWN);
    const LPARAM data = KeyData(release, key.isAutoRepeat()) | (system ? LPARAM{1} << 29 : 0);
    MSG message{handle, kind, virtualKey, data, 0, {}};
    const DWORD stamp = PostToQueue(message);
    if (!release)
        RecordTypedText(stamp, WideToAnsi(key.text().toStdU16String()));
}

UINT MouseMessageOf(const QMouseEvent& mouse)
{
    const bool right = mouse.button() == Qt::RightButton;
    switch (mouse.type()) {
    case QEvent::MouseButtonPress:
        return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease:
        return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick:
        return right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    default:
        return WM_MOUSEMOVE;
    }
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// False lets the widget have the event itself. `watched` is the window's widget or its viewport.
bool SendMouse(WindowObject& window, QWidget& watched, QMouseEvent& mouse)
{
    const QPoint point = watched.mapTo(window.widget.data(), mouse.position().toPoint());
    const UINT message = MouseMessageOf(mouse);
    const WPARAM keys = MouseKeys(mouse.buttons(), mouse.modifiers());
    POINT at{point.x(), point.y()};
    const HWND target = RouteMouseMessage(window.handle, message, keys, at);
    const MouseOrigin outer = t_mouseOrigin;
    t_mouseOrigin = {&watched, false};
    SendMessageA(target, message, keys, MAKELPARAM(at.x, at.y));
    const bool reached = t_mouseOrigin.reached;
    t_mouseOrigin = outer;
    return !reached;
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
        if (watched == t_delivering)
            return false;
        WindowObject* window = PeekWindowObject(handle_);
        if (!window || window->destroying)
            return false;
        if (watched != window->widget.data())
            return IsMouseEvent(*event) && SendMouse(*window, static_cast<QWidget&>(*watched), static_cast<QMouseEvent&>(*event));
        if (IsMouseEvent(*event))
            return SendMouse(*window, static_cast<QWidget&>(*watched), static_cast<QMouseEvent&>(*event));
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            PostKey(handle_, static_cast<QKeyEvent&>(*event), event->type() == QEvent::KeyRelease);
            return true;
        case QEvent::FocusIn:
            if (GetFocus() != handle_)
                SetFocus(handle_);
            return false;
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

Qt::KeyboardModifiers HeldModifiers()
{
    Qt::KeyboardModifiers held;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= Qt::ControlModifier;
    return held;
}

// The character's key event: control codes as the keys that type them, text otherwise.
QKeyEvent CharEvent(const std::u16string& text)
{
    const char16_t unit = text.size() == 1 ? text[0] : 0;
    const QString shown = QString::fromStdU16String(text);
    if (unit != 0 && unit < 0x20) {
        const int key = QtKeyOfVirtualKey(unit);
        if (key != 0)
            return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, shown);
        return QKeyEvent(QEvent::KeyPress, Qt::Key_A + unit - 1, Qt::ControlModifier, shown);
    }
    return QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, shown);
}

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

} // namespace

WPARAM VirtualKeyOfQtKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<WPARAM>(qtKey);
    for (const KeyPair& pair : kKeys)
        if (pair.qtKey == qtKey)
            return pair.virtualKey;
    return 0;
}

int QtKeyOfVirtualKey(WPARAM virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<int>(virtualKey);
    for (const KeyPair& pair : kKeys)
        if (pair.virtualKey == virtualKey)
            return pair.qtKey;
    return 0;
}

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
    }
}

void DeliverKeyDown(WindowObject& window, WPARAM virtualKey)
{
    const int key = QtKeyOfVirtualKey(virtualKey);
    if (!window.widget || key == 0)
        return;
    // Keys that type a character reach the widget through WM_CHAR only.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9') ||
        virtualKey == VK_SPACE || virtualKey == VK_BACK || virtualKey == VK_TAB || virtualKey == VK_RETURN ||
        virtualKey == VK_ESCAPE)
        return;
    QKeyEvent event(QEvent::KeyPress, key, HeldModifiers());
    SendToWidget(window.widget.data(), event);
}

void DeliverChar(WindowObject& window, WPARAM ansiUnit)
{
    if (!window.widget)
        return;
    window.pendingBytes += static_cast<char>(ansiUnit & 0xFF);
    if (ansiUnit > 0xFF)
        window.pendingBytes.insert(window.pendingBytes.size() - 1, 1, static_cast<char>((ansiUnit >> 8) & 0xFF));
    const std::size_t whole = WholeCharPrefix(*FindCodePage(CP_ACP), window.pendingBytes, window.pendingBytes.size());
    if (whole == 0)
        return;
    const std::u16string text = AnsiToWide(window.pendingBytes.substr(0, whole));
    window.pendingBytes.erase(0, whole);
    QKeyEvent event = CharEvent(text);
    SendToWidget(window.widget.data(), event);
}

void DeliverMouse(WindowObject& window, UINT message, WPARAM keys, LPARAM position)
{
    if (!window.widget)
        return;
    QPointF at(GET_X_LPARAM(position), GET_Y_LPARAM(position));
    QWidget* target = MouseTarget(window, at);
    if (t_mouseOrigin.widget == target) {
        t_mouseOrigin.reached = true;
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
    };
    for (const MouseKind& kind : kKinds) {
        if (kind.message != message)
            continue;
        Qt::MouseButtons held;
        if (keys & MK_LBUTTON)
            held |= Qt::LeftButton;
        if (keys & MK_RBUTTON)
            held |= Qt::RightButton;
        if (kind.type == QEvent::MouseButtonPress)
            held |= kind.button;
        QMouseEvent event(kind.type, at, target->mapToGlobal(at), kind.button, held, HeldModifiers());
        SendToWidget(target, event);
        return;
    }
}

void RecordTypedText(DWORD stamp, const std::string& ansiText)
{
    if (!ansiText.empty())
        TypedTexts()[stamp] = ansiText;
}

std::string TakeTypedText(DWORD stamp, WPARAM virtualKey)
{
    auto& texts = TypedTexts();
    const auto found = texts.find(stamp);
    if (found != texts.end()) {
        std::string text = found->second;
        texts.erase(found);
        return text;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (control)
            return std::string(1, static_cast<char>(virtualKey - 'A' + 1));
        return std::string(1, static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a'));
    }
    if ((virtualKey >= '0' && virtualKey <= '9') || virtualKey == VK_SPACE || virtualKey == VK_BACK ||
        virtualKey == VK_TAB || virtualKey == VK_RETURN || virtualKey == VK_ESCAPE)
        return std::string(1, static_cast<char>(virtualKey));
    return {};
}

} // namespace platform::window
