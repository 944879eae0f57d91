// The per-thread structured-exception translator, and RaiseException.
#include "kernel/seh_dispatch.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
// Keeps one translator per thread and routes RaiseException through it. RaiseException builds a
// record on its own stack and passes it to the calling thread's translator, which usually leaves
// by throwing a C++ exception. With no translator set, or one that returns, control falls through
// to abort.
thread_local _se_translator_function t_translator = nullptr;
}

bool platform::TranslateStructuredException(EXCEPTION_RECORD& record)
{
    const _se_translator_function translator = t_translator;
    if (!translator)
        return false;
    CONTEXT context{};
    EXCEPTION_POINTERS pointers{&record, &context};
    translator(record.ExceptionCode, &pointers);
    return true;
}

_se_translator_function __cdecl _set_se_translator(_se_translator_function _NewSETranslator)
{
    platform::PrepareFaultHandling();
    // Hands back the previous translator so that the caller can restore it later.
    return std::exchange(t_translator, _NewSETranslator);
}

void WINAPI RaiseException(DWORD dwExceptionCode, DWORD dwExceptionFlags, DWORD nNumberOfArguments,
                           const ULONG_PTR* lpArguments)
{
    EXCEPTION_RECORD record{};
    record.ExceptionCode = dwExceptionCode;
    record.ExceptionFlags = dwExceptionFlags & EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = __builtin_return_address(0);
    if (lpArguments) {
        // A count of 20 is cut to the 15 slots of ExceptionInformation, which keeps the copy
        // inside the array.
        record.NumberParameters = std::min<DWORD>(nNumberOfArguments, EXCEPTION_MAXIMUM_PARAMETERS);
        std::copy(lpArguments, lpArguments + record.NumberParameters, record.ExceptionInformation);
    }
    platform::TranslateStructuredException(record);
    std::abort(); // unhandled
}
