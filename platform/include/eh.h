// The run-time library's structured-exception translator.
#pragma once

#include "win/seh.h"

typedef void(__cdecl* _se_translator_function)(unsigned int, struct _EXCEPTION_POINTERS*);

// Installs the calling thread's translator (nullptr: none) and returns the previous one. The translator is
// called with the exception code and record of each structured exception of this thread and is expected to
// throw a C++ exception; the code must be built with -fnon-call-exceptions for faults to unwind.
_se_translator_function __cdecl _set_se_translator(_se_translator_function _NewSETranslator);
