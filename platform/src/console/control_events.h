// Control events: Ctrl+C, Ctrl+Break, terminal close and shutdown. The signals SIGINT, SIGQUIT,
// SIGHUP and SIGTERM and the processed keys become events that a dedicated thread hands to the
// registered handlers, never in signal context; SIGWINCH becomes a terminal resize.
#pragma once

#include <windows.h>

namespace platform::console {

// Installs the signal watch and starts the dispatch thread (once).
void StartControlEvents();
// Queues an event for the dispatch thread.
void RaiseControlEvent(DWORD type);
// The thread id of the dispatch thread (0 before it runs).
DWORD ControlEventThreadId();

} // namespace platform::console
