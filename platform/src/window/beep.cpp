// MessageBeep: no sound device; the observer (tests, a program's own signal) hears it.
#include <window_layer.h>

#include <atomic>

namespace {

std::atomic<platform::BeepObserver> g_observer{nullptr};

} // namespace

platform::BeepObserver platform::SetBeepObserver(BeepObserver observer)
{
    return g_observer.exchange(observer);
}

BOOL WINAPI MessageBeep(UINT uType)
{
    if (platform::BeepObserver observer = g_observer.load())
        observer(uType);
    return TRUE;
}
