// Key codes between the widget toolkit and the messages: the virtual key, scan code and extended flag
// a key event stands for, and the toolkit key the layer sends a widget for a virtual key.
#pragma once

#include <windows.h>

#include <QKeyEvent>

namespace platform::window {

struct KeyCode {
    WPARAM virtualKey = 0;  // 0 when the key is none the layer knows
    BYTE scanCode = 0;
    bool extended = false;  // the keys a PC keyboard sends with the E0 prefix
};

// The key's place on a PC keyboard (from the window system's key code) gives its scan code and, for
// keys other than letters, its virtual key; letters follow the layout (the toolkit key); the toolkit
// key alone serves events that name no place. A key that types text and has no code is VK_PACKET.
KeyCode KeyCodeOf(const QKeyEvent& key);

// The toolkit key of a virtual key that types no character (navigation, editing and function keys);
// 0 for the others.
int QtKeyOfVirtualKey(WPARAM virtualKey);

// The toolkit's modifiers for the Shift and Ctrl keys held as of the message being handled.
Qt::KeyboardModifiers HeldModifiers();

} // namespace platform::window
