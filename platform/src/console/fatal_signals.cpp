// Fatal signals restore the terminal, then take their default action.
#include "console/fatal_signals.h"

#include "console/terminal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform::console {
namespace {

struct FatalSignal {
    int number;
    struct sigaction previous;
};

FatalSignal g_fatalSignals[] = {{SIGSEGV, {}}, {SIGBUS, {}}, {SIGFPE, {}}, {SIGILL, {}}, {SIGABRT, {}}};

// What a fatal signal writes; complete whenever g_armed is true.
struct Restore {
    int outputFd = -1;
    char leave[64] = {};
    std::size_t leaveLength = 0;
    int inputFd = -1;
    bool hasModes = false;
    termios modes{};
};

Restore g_restore;
std::atomic<bool> g_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in signal handlers");

// Async-signal-safe: write and tcsetattr only. Runs at most once per arming.
void RestoreTerminal()
{
    if (!g_armed.exchange(false))
        return;
    const int saved = errno;
    WriteAll(g_restore.outputFd, std::string_view(g_restore.leave, g_restore.leaveLength));
    if (g_restore.hasModes)
        tcsetattr(g_restore.inputFd, TCSANOW, &g_restore.modes);
    errno = saved;
}

bool IsHandler(const struct sigaction& action)
{
    if (action.sa_flags & SA_SIGINFO)
        return action.sa_sigaction != nullptr;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

FatalSignal* FatalSignalOf(int number)
{
    for (FatalSignal& fatal : g_fatalSignals)
        if (fatal.number == number)
            return &fatal;
    return nullptr;
}

void OnFatalSignal(int number, siginfo_t* info, void* context)
{
    FatalSignal* fatal = FatalSignalOf(number);
    const bool fault = info->si_code > 0; // the faulting instruction's own, not sent by kill or abort
    if (!fault)
        RestoreTerminal(); // the handler before ours may end the process at once
    if (IsHandler(fatal->previous)) {
        // It may take a fault by throwing out of it; when it returns, the fault is fatal and the
        // instruction runs again under the disposition that handler put back.
        if (fatal->previous.sa_flags & SA_SIGINFO)
            fatal->previous.sa_sigaction(number, info, context);
        else
            fatal->previous.sa_handler(number);
        RestoreTerminal();
        return;
    }
    RestoreTerminal();
    sigaction(number, &fatal->previous, nullptr);
    if (!fault)
        raise(number);
}

} // namespace

void InstallFatalSignalRestore()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = OnFatalSignal;
        // As the fault translation's own handler: a translated fault leaves by throwing.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (FatalSignal& fatal : g_fatalSignals) {
            sigaction(fatal.number, nullptr, &fatal.previous);
            if (fatal.previous.sa_handler != SIG_IGN || (fatal.previous.sa_flags & SA_SIGINFO))
                sigaction(fatal.number, &action, &fatal.previous);
        }
        return true;
    }();
    static_cast<void>(installed);
}

void ArmFatalRestore(int outputFd, std::string_view leave, int inputFd, const termios* modes)
{
    g_armed = false;
    g_restore.outputFd = outputFd;
    g_restore.leaveLength = outputFd >= 0 ? std::min(leave.size(), sizeof g_restore.leave - 1) : 0;
    std::memcpy(g_restore.leave, leave.data(), g_restore.leaveLength);
    g_restore.inputFd = inputFd;
    g_restore.hasModes = modes != nullptr;
    if (modes != nullptr)
        g_restore.modes = *modes;
    g_armed = true;
}

void DisarmFatalRestore() { g_armed = false; }

} // namespace platform::console
