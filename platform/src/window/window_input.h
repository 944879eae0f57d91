// Input between widgets and messages: the widget's own key and mouse events become messages, and the
// messages that reach a class's default procedure become events of the widget again.
#pragma once

#include "window/window_object.h"

#include <QEvent>

namespace platform::window {

// Watches the window's widget and turns its input and focus events into messages.
void InstallEventBridge(WindowObject& window);

// Hands an event to the widget itself, past the bridge.
void DeliverEvent(QWidget* widget, QEvent& event);

// Default handling of keyboard and mouse messages: the widget receives the matching event.
void DeliverKeyDown(WindowObject& window, WPARAM virtualKey);
void DeliverChar(WindowObject& window, WPARAM ansiUnit);
void DeliverMouse(WindowObject& window, UINT message, WPARAM keys, LPARAM position);

// Maps between the layer's virtual keys and the widget toolkit's keys; 0 where none is known.
WPARAM VirtualKeyOfQtKey(int qtKey);
int QtKeyOfVirtualKey(WPARAM virtualKey);

// The characters a key press typed, recorded for TranslateMessage under the message's time stamp.
void RecordTypedText(DWORD stamp, const std::string& ansiText);
std::string TakeTypedText(DWORD stamp, WPARAM virtualKey);

} // namespace platform::window
