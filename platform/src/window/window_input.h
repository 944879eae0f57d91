// Input between widgets and messages: the widget's own key, mouse and input-method events become queued
// messages, and the messages that reach a class's default procedure become events of the widget again.
#pragma once

#include "window/window_object.h"

#include <QEvent>
#include <QKeyEvent>

#include <string>

namespace platform::window {

// Watches the window's widget and turns its input and focus events into messages.
void InstallEventBridge(WindowObject& window);

// Hands an event to the widget itself, past the bridge.
void DeliverEvent(QWidget* widget, QEvent& event);

// A mouse message of the window system being taken from the queue: routed to the window it goes to (the
// capture window, the point mapped to it), after WM_SETCURSOR and, for a press into a window that was not
// active, WM_MOUSEACTIVATE. Other messages are left as they are.
void RoutePointerMessage(MSG& message);
// Lets go of the widget's event kept beside a mouse message that is taken and not dispatched.
void ForgetPointerEvent(const MSG& message);
// Sends a message being dispatched; a mouse or wheel message of the window system carries the widget's
// own event to the default procedure.
LRESULT SendDispatched(const MSG& message);

// Default handling of keyboard and mouse messages: the widget receives the matching event (the event
// behind the message itself when the message came from one of the widget's own events).
void DeliverKeyDown(WindowObject& window, WPARAM virtualKey);
void DeliverChar(WindowObject& window, WPARAM ansiUnit);
// WM_CHAR's parts: the characters that the message's byte (or double-byte pair) completes, the bytes of
// a character still incomplete kept in the window for its next WM_CHAR; and their key events, one a
// character, handed to the widget.
std::u16string CompletedChars(WindowObject& window, WPARAM ansiUnit);
void DeliverTyped(WindowObject& window, const std::u16string& text);
void DeliverMouse(WindowObject& window, UINT message, WPARAM keys, LPARAM position);
// The wheel comes to the window with the focus, whose default procedure passes it on to the parent
// (DefWindowProc); a control that uses it hands it to its widget (a scroll area's viewport) here.
void DeliverWheel(WindowObject& window, WPARAM wParam, LPARAM screenPosition);
// WM_MOUSEWHEEL of a control over a scroll area (tree, list, rich edit): it scrolls while its vertical
// bar shows, and goes on to the parent otherwise.
LRESULT ScrollAreaWheel(WindowObject& window, WPARAM wParam, LPARAM screenPosition);

// The text a key press typed (or the dead key it is), kept for TranslateMessage under the time stamp
// of its key message.
void RecordTypedKey(DWORD stamp, const QKeyEvent& key);

// The character messages TranslateMessage posts for a key-down message: WM_CHAR, WM_SYSCHAR,
// WM_DEADCHAR or WM_SYSDEADCHAR, one a byte of the ANSI text; no message when the key types nothing.
struct KeyTranslation {
    UINT message = 0;
    std::string ansi;
};
KeyTranslation TranslateKey(const MSG& keyDown);

} // namespace platform::window
