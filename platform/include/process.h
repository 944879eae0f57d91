// The C run time's thread calls and its signal function. Failures return 0 (signal: SIG_ERR) and
// set errno.
#pragma once

#include "win/types.h"

#include <cstdint>
#include <signal.h> // first, so that no later include brings its own numbers back

std::uintptr_t __cdecl _beginthreadex(void* security, unsigned stack_size,
                                      unsigned(__stdcall* start_address)(void*), void* arglist,
                                      unsigned initflag, unsigned* thrdaddr);

// Ends the calling thread as ExitThread does.
[[noreturn]] void __cdecl _endthreadex(unsigned retval);

// The run time's signal numbers. Named, they choose the signal below; a bare number reaches the
// system's own signal function instead.
#undef SIGINT
#undef SIGTERM
#undef SIGABRT
enum CrtSignalNumber : int { SIGINT = 2, SIGTERM = 15, SIGBREAK = 21, SIGABRT = 22 };

typedef void(__cdecl* CrtSignalHandler)(int);

// The console's control events as signals: Ctrl+C is SIGINT; the shutdown event, which the
// system's terminate request (its SIGTERM) raises here, is SIGTERM; every other control event
// (Ctrl+Break, closing the terminal) is SIGBREAK. The handler runs on the control-event thread,
// never in signal context; the handler is reset to SIG_DFL before it is called, and the event
// counts as handled unless the handler is SIG_DFL. SIGABRT handlers are kept only: no console
// event raises them. Returns the previous handler, or SIG_ERR with errno EINVAL.
CrtSignalHandler __cdecl signal(CrtSignalNumber signalNumber, CrtSignalHandler handler);
