// The out-of-memory handler.
#include "foundation/OutOfMemoryHandler.h"

#include <new.h>

namespace {

int __cdecl RaiseOutOfMemory(size_t /*size*/) { throw OutOfMemory(); }

} // namespace

void InstallOutOfMemoryHandler() { _set_new_handler(&RaiseOutOfMemory); }
