// CreateEvent, SetEvent, ResetEvent.
#include "kernel/event_object.h"

#include "kernel/fail.h"
#include "kernel/named_objects.h"

namespace platform {
namespace {

// Creates events under an optional name and changes them through their handles. The A and W entry
// points share one template, which turns the name into a key. Setting and resetting resolve the
// handle first and then work under the wait lock, the same lock under which waits test and take
// the signal.
template <class Char>
HANDLE CreateEventNamed(BOOL manualReset, BOOL initialState, const Char* name)
{
    std::string key;
    if (!ObjectNameKey(name, key))
        return nullptr;
    // Both flags reach only an event that the lambda makes.
    return CreateOrOpenNamed<EventObject>(
        key, [&] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); });
}

// Applies change to the event under the wait lock.
template <class Change>
BOOL ChangeEvent(HANDLE handle, Change change)
{
    auto event = ResolveHandleAs<EventObject>(handle);
    if (!event)
        return FALSE;
    std::lock_guard lock(WaitLock());
    change(*event);
    return TRUE;
}

} // namespace

void EventObject::Set()
{
    m_signalled = true;
    // The state is set before the wake, so a woken waiter that tests it finds the event signalled.
    WakeWaiters();
}

bool EventObject::Acquire(DWORD)
{
    // An auto-reset event loses its signal to the wait that takes it; a manual-reset one stays set
    // until Reset.
    if (!m_manualReset)
        m_signalled = false;
    return false;
}

PollTarget EventObject::PollFd() const { return m_source ? m_source->Target() : PollTarget{}; }

void EventObject::OnPollReady(short revents)
{
    // The source decides whether the readiness counts; without a source nothing is set.
    if (m_source && m_source->OnReady(revents))
        Set();
}

} // namespace platform

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    return platform::CreateEventNamed(bManualReset, bInitialState, lpName);
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    return platform::CreateEventNamed(bManualReset, bInitialState, lpName);
}

BOOL WINAPI SetEvent(HANDLE hEvent)
{
    return platform::ChangeEvent(hEvent, [](platform::EventObject& event) { event.Set(); });
}

BOOL WINAPI ResetEvent(HANDLE hEvent)
{
    return platform::ChangeEvent(hEvent, [](platform::EventObject& event) { event.Reset(); });
}
