// The Win32 error of a failed call on a path.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// As ErrorFromErrno, except that a missing folder is ERROR_PATH_NOT_FOUND, as Windows tells it
// from a missing file (ERROR_FILE_NOT_FOUND: only the last component is missing): a missing entry
// (ENOENT) whose parent directory is missing too, and a path ending in a separator (a folder's
// name) with no directory of that name, whether the call met ENOENT or EISDIR. ENOTDIR is
// ERROR_PATH_NOT_FOUND already.
DWORD PathError(int error, const std::string& linuxPath, DWORD whenExists = ERROR_ALREADY_EXISTS);

} // namespace platform
