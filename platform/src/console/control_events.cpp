// Control events through a self-pipe: the signal handlers and the key reader write one byte per
// event, the dispatch thread reads them and runs the handlers registered with SetConsoleCtrlHandler.
#include "console/control_events.h"

#include "console/console_state.h"
#include "kernel/fail.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::console {
namespace {

// Lies outside the control event numbers, which run from 0 to 6, so one byte on the pipe is either
// an event or a resize.
constexpr unsigned char kResizeByte = 0x80;

struct SignalEvent {
    int signalNumber;
    unsigned char event;
};

// The signals watched and the byte each becomes; an event's default action raises its signal.
constexpr SignalEvent kSignalEvents[] = {
    {SIGINT, CTRL_C_EVENT},     {SIGQUIT, CTRL_BREAK_EVENT},  {SIGHUP, CTRL_CLOSE_EVENT},
    {SIGTERM, CTRL_SHUTDOWN_EVENT}, {SIGTERM, CTRL_LOGOFF_EVENT}, {SIGWINCH, kResizeByte},
};

// Shared by the callers of SetConsoleCtrlHandler and the dispatch thread; `lock` guards both the
// list and the flag.
struct Handlers {
    std::mutex lock;
    std::vector<PHANDLER_ROUTINE> routines; // called last added first
    bool ignoreCtrlC = false;
};

Handlers& TheHandlers()
{
    static Handlers* handlers = new Handlers; // never destroyed: events may come during exit
    return *handlers;
}

// The dispatch thread reads from [0]; OnSignal and RaiseControlEvent write to [1].
int g_pipe[2] = {-1, -1};
DWORD g_threadId = 0;

void OnSignal(int signalNumber)
{
    // write may change errno, and the interrupted code may be about to test its own value.
    const int saved = errno;
    for (const SignalEvent& entry : kSignalEvents)
        if (entry.signalNumber == signalNumber) {
            const unsigned char byte = entry.event;
            [[maybe_unused]] ssize_t written = write(g_pipe[1], &byte, 1);
            // The first match wins, so the table's order matters: SIGTERM becomes
            // CTRL_SHUTDOWN_EVENT, and its CTRL_LOGOFF_EVENT entry serves only SignalOf.
            break;
        }
    errno = saved;
}

int SignalOf(DWORD event)
{
    for (const SignalEvent& entry : kSignalEvents)
        if (entry.event == event)
            return entry.signalNumber;
    return SIGTERM;
}

// No handler took the event: the process ends as the signal's default action ends it.
void DefaultAction(DWORD event)
{
    // The console is ended and stdio flushed first, because raise normally doesn't come back.
    EndConsole();
    std::fflush(nullptr);
    const int signalNumber = SignalOf(event);
    std::signal(signalNumber, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signalNumber);
    // The signal may be blocked in this thread, and raise would then leave it pending instead of
    // ending the process.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signalNumber);
    // Reached only if the signal did not end the process; the status follows the shell's
    // convention, so CTRL_C_EVENT with SIGINT (2) gives 130.
    _exit(128 + signalNumber);
}

void Dispatch(DWORD event)
{
    Handlers& handlers = TheHandlers();
    std::vector<PHANDLER_ROUTINE> routines;
    bool ignore;
    {
        // The list is copied so that routines run without the lock: one that calls
        // SetConsoleCtrlHandler would otherwise deadlock on the mutex. Such a change counts from
        // the next event on.
        std::lock_guard guard(handlers.lock);
        routines = handlers.routines;
        ignore = handlers.ignoreCtrlC && event == CTRL_C_EVENT;
    }
    for (auto routine = routines.rbegin(); routine != routines.rend(); ++routine)
        if ((*routine)(event))
            return;
    // Ignoring Ctrl+C only holds back the default action; the registered routines have been called
    // by then all the same.
    if (!ignore)
        DefaultAction(event);
}

void DispatchLoop()
{
    g_threadId = GetCurrentThreadId();
    for (;;) {
        unsigned char byte = 0;
        const ssize_t count = read(g_pipe[0], &byte, 1);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        if (byte == kResizeByte)
            OnTerminalResized();
        else
            Dispatch(byte);
    }
}

} // namespace

void StartControlEvents()
{
    static const bool started = [] {
        if (pipe2(g_pipe, O_CLOEXEC) != 0)
            return false;
        // Only the write end is non-blocking: a signal handler must not hang on a full pipe, so
        // the byte is dropped instead, while the read end still blocks and lets the dispatch
        // thread sleep.
        fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
        struct sigaction action {};
        action.sa_handler = OnSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const SignalEvent& entry : kSignalEvents)
            sigaction(entry.signalNumber, &action, nullptr);
        // A signal caught before the thread runs is not lost, as its byte waits in the pipe.
        std::thread(DispatchLoop).detach();
        return true;
    }();
    static_cast<void>(started);
}

void RaiseControlEvent(DWORD type)
{
    StartControlEvents();
    const auto byte = static_cast<unsigned char>(type);
    [[maybe_unused]] ssize_t written = write(g_pipe[1], &byte, 1);
}

DWORD ControlEventThreadId() { return g_threadId; }

} // namespace platform::console

BOOL WINAPI SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add)
{
    using namespace platform::console;
    StartControlEvents();
    Handlers& handlers = TheHandlers();
    std::lock_guard guard(handlers.lock);
    // A null routine switches the Ctrl+C flag and leaves the list untouched.
    if (HandlerRoutine == nullptr) {
        handlers.ignoreCtrlC = Add != FALSE;
        return TRUE;
    }
    if (Add) {
        // Duplicates are kept: a routine added twice is called twice if it returns FALSE, and
        // needs two removals.
        handlers.routines.push_back(HandlerRoutine);
        return TRUE;
    }
    auto found = std::find(handlers.routines.rbegin(), handlers.routines.rend(), HandlerRoutine);
    if (found == handlers.routines.rend())
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // Erases the most recently added match. base() points one past a reverse iterator's element,
    // hence the step: with {A, B, A}, removing A erases index 2 and leaves {A, B}.
    handlers.routines.erase(std::next(found).base());
    return TRUE;
}

BOOL WINAPI GenerateConsoleCtrlEvent(DWORD dwCtrlEvent, DWORD dwProcessGroupId)
{
    using namespace platform::console;
    if ((dwCtrlEvent != CTRL_C_EVENT && dwCtrlEvent != CTRL_BREAK_EVENT) || dwProcessGroupId != 0)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // Only queues the event, so success is returned without waiting for the routines to run.
    RaiseControlEvent(dwCtrlEvent);
    return TRUE;
}
