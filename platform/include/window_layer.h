// Services of the window layer for programs and their tests, beyond the Win32 calls.
#pragma once

#include <windows.h>

class QWidget;

namespace platform {

// Called for every MessageBeep with its type; nullptr: beeps are silent. Returns the previous observer.
using BeepObserver = void (*)(UINT type);
BeepObserver SetBeepObserver(BeepObserver observer);

// Message boxes become window-system dialogs (a window program calls this once at start); console
// programs keep the standard-error box.
void UseWindowMessageBoxes();

// The widget behind a window, for tests that grab and probe what it shows; null for no window.
QWidget* WidgetOfWindow(HWND window);

} // namespace platform
