// The C run time's thread calls. Failures return 0 and set errno.
#pragma once

#include "win/types.h"

#include <cstdint>

std::uintptr_t __cdecl _beginthreadex(void* security, unsigned stack_size,
                                      unsigned(__stdcall* start_address)(void*), void* arglist,
                                      unsigned initflag, unsigned* thrdaddr);

// Ends the calling thread as ExitThread does.
[[noreturn]] void __cdecl _endthreadex(unsigned retval);
