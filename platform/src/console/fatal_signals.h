// The terminal given back when the process dies of a fault or an abort. While the console holds
// the terminal, the bytes that leave the renderer's screen and the terminal modes as found are kept
// ready; the signal handler writes them with async-signal-safe calls only, then the signal takes
// its default action. A fault that a handler installed before ours takes (the structured-exception
// translation) leaves the terminal alone.
#pragma once

#include <string_view>
#include <termios.h>

namespace platform::console {

// Installs the handlers of SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (once); a signal that is
// ignored keeps its disposition.
void InstallFatalSignalRestore();
// The terminal is ours: `leave` (at most 63 bytes) is written to `outputFd`, and `modes`, when not
// null, are put back on `inputFd`, should the process die now.
void ArmFatalRestore(int outputFd, std::string_view leave, int inputFd, const termios* modes);
// The terminal is given back by other means: nothing is done on a fatal signal.
void DisarmFatalRestore();

} // namespace platform::console
