// The Win32 error of a failed call on a path.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// As ErrorFromErrno, except that a missing entry (ENOENT) whose parent directory is missing
// too is ERROR_PATH_NOT_FOUND, as Windows tells the two apart.
DWORD PathError(int error, const std::string& linuxPath, DWORD whenExists = ERROR_ALREADY_EXISTS);

} // namespace platform
