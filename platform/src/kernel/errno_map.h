// Translation of system error numbers into Win32 error codes.
#pragma once

#include <windows.h>

namespace platform {

// The Win32 code for an errno value; EEXIST becomes `whenExists` (ERROR_ALREADY_EXISTS or
// ERROR_FILE_EXISTS, as the failing call reports it). Unknown values give ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error, DWORD whenExists = ERROR_ALREADY_EXISTS);

} // namespace platform
