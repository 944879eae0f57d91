// Between the sources of structured exceptions (fault signals, RaiseException) and the per-thread translator.
#pragma once

#include <eh.h>

namespace platform {

// Calls the calling thread's translator, which normally throws out of this call. False when the thread has
// none; true when the translator returned.
bool TranslateStructuredException(EXCEPTION_RECORD& record);

// Installs the fault signal handlers (once per process) and gives the calling thread an alternate signal
// stack and its stack bounds, so that a stack overflow can be reported.
void PrepareFaultHandling();

} // namespace platform
