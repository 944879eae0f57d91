// ControlEvents: the queue, the process's control handler and the loop's drain.
#include "gorvat/ControlEvents.h"

#include "gorvat/XolErrors.h"

namespace xol {
namespace {

BOOL WINAPI ConsoleCtrlHandler(DWORD type) { return ControlEvents::Instance().Queue(type); }

} // namespace

ControlEvents& ControlEvents::Instance()
{
    static ControlEvents instance;
    return instance;
}

ControlEvents::ControlEvents() : m_event(false, true) {}

void ControlEvents::Install()
{
    if (!SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE))
        throw XolSystemError("SetConsoleCtrlHandler()", GetLastError());
}

BOOL ControlEvents::Queue(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    try {
        // The lock covers both the push and the set, so the reset in Drain cannot fall between
        // them and leave a queued code without a signal.
        CriticalSection::Guard guard(m_lock);
        m_queue.push_back(BYTE(type));
        KvLib::RecordingEvent recording(m_event.Get());
        recording.Set(true);
    } catch (...) {
    }
    // Also reached after an exception, which must not pass into the system's callback; TRUE keeps
    // the default handling from ending the process.
    return TRUE;
}

void ControlEvents::Drain(const std::function<void(BYTE)>& send)
{
    bool signalled = false;
    m_event.IsSignaled(signalled);
    if (!signalled)
        return;
    CriticalSection::Guard guard(m_lock);
    m_event.Reset();
    while (!m_queue.empty()) {
        // Runs under the lock, so the handler waits meanwhile. The code is removed only once send
        // has returned.
        send(m_queue.front());
        m_queue.pop_front();
    }
}

} // namespace xol
