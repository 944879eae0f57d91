// The C run time's signal for the console signals, on top of the control handlers: Ctrl+C is
// SIGINT, every other control event SIGBREAK. As the run time does, a handler is reset to the
// default before it is called.
#include "console/control_events.h"

#include <csignal>
#include <mutex>

namespace {

struct CrtHandlers {
    std::mutex lock;
    CrtSignalHandler interrupt = SIG_DFL; // SIGINT
    CrtSignalHandler brk = SIG_DFL;       // SIGBREAK
    CrtSignalHandler abort = SIG_DFL;     // SIGABRT, kept only
    CrtSignalHandler terminate = SIG_DFL; // SIGTERM, kept only
};

CrtHandlers& TheCrtHandlers()
{
    static CrtHandlers* handlers = new CrtHandlers;
    return *handlers;
}

CrtSignalHandler* SlotOf(CrtHandlers& handlers, int signalNumber)
{
    switch (signalNumber) {
    case SIGINT:
        return &handlers.interrupt;
    case SIGBREAK:
        return &handlers.brk;
    case SIGABRT:
        return &handlers.abort;
    case SIGTERM:
        return &handlers.terminate;
    default:
        return nullptr;
    }
}

BOOL WINAPI DeliverAsSignal(DWORD event)
{
    CrtHandlers& handlers = TheCrtHandlers();
    const int signalNumber = event == CTRL_C_EVENT ? SIGINT : SIGBREAK;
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

CrtSignalHandler CrtSignal(int signalNumber, CrtSignalHandler handler)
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
