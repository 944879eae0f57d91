// The run-time library's out-of-memory handler on top of the standard one.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <new>

typedef int(__cdecl* _PNH)(std::size_t);

// Installs the handler that operator new calls when an allocation fails (nullptr: none) and returns the
// previous one. A handler that returns non-zero asks for another attempt; 0 makes the allocation fail with
// std::bad_alloc. The handler may throw (std::bad_alloc) instead. The size it receives is 0: the standard
// new-handler does not pass the size on.
_PNH __cdecl _set_new_handler(_PNH _NewHandler);
