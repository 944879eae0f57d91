// The C run time's signal for the console signals, on top of the control handlers.
#include <process.h>

#include "console/control_events.h"

#include <cerrno>
#include <iterator>
#include <mutex>

namespace {

constexpr CrtSignalNumber kCrtSignals[] = {SIGINT, SIGBREAK, SIGABRT, SIGTERM};

struct CrtHandlers {
    std::mutex lock;
    CrtSignalHandler handlers[std::size(kCrtSignals)] = {SIG_DFL, SIG_DFL, SIG_DFL, SIG_DFL};
};

CrtHandlers& TheCrtHandlers()
{
    static CrtHandlers* handlers = new CrtHandlers; // never destroyed: events may come during exit
    return *handlers;
}

// The handler slot of a signal, null for a number the run time does not know. Lock held.
CrtSignalHandler* SlotOf(CrtHandlers& handlers, int signalNumber)
{
    for (std::size_t i = 0; i < std::size(kCrtSignals); ++i)
        if (kCrtSignals[i] == signalNumber)
            return &handlers.handlers[i];
    return nullptr;
}

// Ctrl+C is SIGINT; the terminate request (the system's SIGTERM, the shutdown event here) is
// SIGTERM; every other event is SIGBREAK.
CrtSignalNumber SignalOfEvent(DWORD event)
{
    return event == CTRL_C_EVENT ? SIGINT : event == CTRL_SHUTDOWN_EVENT ? SIGTERM : SIGBREAK;
}

BOOL WINAPI DeliverAsSignal(DWORD event)
{
    CrtHandlers& handlers = TheCrtHandlers();
    const CrtSignalNumber signalNumber = SignalOfEvent(event);
    CrtSignalHandler handler;
    {
        std::lock_guard guard(handlers.lock);
        CrtSignalHandler* slot = SlotOf(handlers, signalNumber);
        handler = *slot;
        if (handler != SIG_IGN)
            *slot = SIG_DFL;
    }
    if (handler == SIG_DFL)
        return FALSE;
    if (handler != SIG_IGN)
        handler(signalNumber);
    return TRUE;
}

} // namespace

CrtSignalHandler __cdecl signal(CrtSignalNumber signalNumber, CrtSignalHandler handler)
{
    static const bool installed = SetConsoleCtrlHandler(DeliverAsSignal, TRUE) != FALSE;
    static_cast<void>(installed);
    CrtHandlers& handlers = TheCrtHandlers();
    std::lock_guard guard(handlers.lock);
    CrtSignalHandler* slot = SlotOf(handlers, signalNumber);
    if (slot == nullptr) {
        errno = EINVAL;
        return SIG_ERR;
    }
    CrtSignalHandler previous = *slot;
    *slot = handler;
    return previous;
}
