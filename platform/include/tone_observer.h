// Hearing the tones of Beep (tests, a program's own signal): there is no sound device, so each tone
// also goes to the observer, on the calling thread, after the console has rung its bell.
#pragma once

#include <windows.h>

namespace platform {

// nullptr: tones only ring the console's bell. Returns the previous observer.
using ToneObserver = void (*)(DWORD frequency, DWORD duration);
ToneObserver SetToneObserver(ToneObserver observer);

} // namespace platform
