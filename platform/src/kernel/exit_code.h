// The exit code of a thread or process object (GetExitCodeThread, GetExitCodeProcess): STILL_ACTIVE
// until the object ends. A handle of another kind fails as ResolveHandleAs says.
#pragma once

#include "kernel/fail.h"
#include "kernel/kernel_object.h"
#include "kernel/waitable.h"

#include <mutex>

namespace platform {

// Ending has ExitCode(), read under WaitLock().
template <class Ending>
BOOL ReportExitCode(HANDLE handle, LPDWORD exitCode)
{
    auto object = ResolveHandleAs<Ending>(handle);
    if (!object)
        return FALSE;
    if (!exitCode)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(WaitLock());
    *exitCode = object->ExitCode();
    return TRUE;
}

} // namespace platform
