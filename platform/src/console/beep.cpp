// Beep: the console's bell, and the tone for its observer.
#include "console/console_state.h"

#include <tone_observer.h>

#include <atomic>

namespace {

// Counts bells in the console state and passes each tone to an observer that can be swapped from
// another thread.
std::atomic<platform::ToneObserver> g_observer{nullptr};

} // namespace

platform::ToneObserver platform::SetToneObserver(ToneObserver observer)
{
    return g_observer.exchange(observer);
}

BOOL WINAPI Beep(DWORD dwFreq, DWORD dwDuration)
{
    {
        platform::console::Console& console = platform::console::TheConsole();
        std::lock_guard guard(console.lock);
        ++console.bells;
        platform::console::MarkChanged(console);
    }
    // Runs after the lock is released, so the observer may take that lock itself; one load serves
    // both test and call.
    if (platform::ToneObserver observer = g_observer.load())
        observer(dwFreq, dwDuration);
    return TRUE;
}
