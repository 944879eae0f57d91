// The console steps aside for a child process on the same terminal.
#include "console/child_terminal.h"

#include "console/console_state.h"
#include "console/fatal_signals.h"

#include <atomic>

namespace platform::console {
namespace {
// Set and cleared under the console lock, but atomic so that TerminalSuspended can read it without
// the lock. While it is set, RenderNow draws nothing.
std::atomic<bool> g_suspended{false};
}

void SuspendTerminal()
{
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    if (console.ended || g_suspended.load())
        return;
    if (console.renderer) {
        // Forces a last draw. It must come before the flag is set, as RenderNow returns at once
        // for a suspended terminal.
        console.dirty = true;
        RenderNow(console);
        std::string out;
        console.renderer->End(out);
        WriteAll(console.outputFd, out);
    }
    g_suspended = true;
    console.rawMode.Restore();
    DisarmFatalRestore();
}

void ResumeTerminal()
{
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    // The exchange clears the flag and tells whether it was set, so a resume without a suspend
    // does nothing.
    if (console.ended || !g_suspended.exchange(false))
        return;
    if (console.inputFd >= 0)
        console.rawMode.Enter(console.inputFd);
    if (console.renderer) {
        std::string out;
        console.renderer->Begin(out);
        console.renderer->Resume(*console.active);
        WriteAll(console.outputFd, out);
        MarkChanged(console);
    }
    KeepRestoreReady(console);
}

bool TerminalSuspended() { return g_suspended.load(); }

} // namespace platform::console
