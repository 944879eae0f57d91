// The shutdown events and the console control handler.
#include "dravo/startup/ShutdownEvents.h"

#include "dravo/console/Console.h"
#include "dravo/console/LocalShell.h"
#include "dravo/console/MessagePrinting.h"

#include <process.h>

namespace {

// The first call creates all three events, whichever index it asks for. 0 is the user event, 1 the
// failure event and any other value the shutdown event.
KvLib::Event& EventObject(int which)
{
    static KvLib::Event user(false, true);
    static KvLib::Event failure(false, true);
    static KvLib::Event shutdown(false, true);
    return which == 0 ? user : which == 1 ? failure : shutdown;
}

void SetShared(KvLib::Event event) { event.Set(true); }

} // namespace

KvLib::Event GetUserShutdownEvent() { return EventObject(0); }
KvLib::Event GetFailureShutdownEvent() { return EventObject(1); }
KvLib::Event GetShutdownEvent() { return EventObject(2); }

void SignalUserShutdown()
{
    // The general event is set first, so a thread that sees the user event set finds the shutdown
    // event set as well.
    SetShared(GetShutdownEvent());
    SetShared(GetUserShutdownEvent());
}

void SignalFailureShutdown()
{
    SetShared(GetShutdownEvent());
    SetShared(GetFailureShutdownEvent());
}

void ConsoleCtrlHandler(int signalNumber)
{
    // The Windows C runtime resets a signal to its default action before calling the handler.
    // Reinstalling must precede the early return below, or a second Ctrl-C during a local shell
    // would end the program.
    InstallSignalHandlers();
    if (LocalShell::Instance().IsActive())
        return;
    switch (signalNumber) {
    case SIGINT:
        PrintMessage(u"Ctrl-C signal received.", MessageWarning);
        break;
    case SIGBREAK:
        PrintMessage(u"Ctrl-Break signal received.", MessageWarning);
        break;
    case SIGABRT:
        PrintMessage(u"Abort signal received.", MessageWarning);
        break;
    case SIGTERM:
        PrintMessage(u"Terminate signal received.", MessageWarning);
        break;
    default:
        break;
    }
    SignalUserShutdown();
    // Comes after the events are set, so a reader released from its input can already see the
    // shutdown.
    Console().CancelInput();
}

void InstallSignalHandlers()
{
    for (CrtSignalNumber number : {SIGINT, SIGBREAK, SIGABRT, SIGTERM})
        signal(number, ConsoleCtrlHandler);
}
