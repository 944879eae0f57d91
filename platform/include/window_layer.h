// Services of the window layer for programs and their tests, beyond the Win32 calls.
#pragma once

#include <windows.h>

namespace platform {

// Called for every MessageBeep with its type; nullptr: beeps are silent. Returns the previous observer.
using BeepObserver = void (*)(UINT type);
BeepObserver SetBeepObserver(BeepObserver observer);

// Message boxes become window-system dialogs (a window program calls this once at start); console
// programs keep the standard-error box.
void UseWindowMessageBoxes();

} // namespace platform
