// The hand-over of console control events from the system's handler thread to the main loop: a
// queue of event codes (0 Ctrl+C, 1 Ctrl+Break) under a lock and a manual-reset event that the
// handler sets after queuing. The loop resets the event under the lock before draining, so an event
// queued meanwhile is drained in the same pass or leaves the event set for the next one.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/KvLibEvent.h"

#include <deque>
#include <functional>

namespace xol {

class ControlEvents {
public:
    // The process's instance: it lives until exit, as the system may run the handler at any time.
    static ControlEvents& Instance();

    // Registers the handler; raises XolSystemError "SetConsoleCtrlHandler()".
    void Install();
    HANDLE Event() const { return m_event.Get(); }
    // When the event is set: resets it and hands every queued code to `send`, in order.
    void Drain(const std::function<void(BYTE)>& send);

    // The handler's work: queues Ctrl+C and Ctrl+Break and returns TRUE; FALSE for any other
    // event, so the default handling ends the process. Raises nothing: a failed SetEvent is
    // recorded, and the code waits in the queue for a later event.
    BOOL Queue(DWORD type);

private:
    ControlEvents();

    CriticalSection m_lock; // guards m_queue
    std::deque<BYTE> m_queue;
    KvLib::Event m_event;   // manual-reset, not signalled at first
};

} // namespace xol
