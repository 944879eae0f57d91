// Whether a directory entry may go away (be deleted or replaced) now, as Windows decides it.
#pragma once

#include <windows.h>

#include <string>
#include <sys/stat.h>

namespace platform {

// `entry` is the lstat of `linuxPath`. ERROR_SUCCESS; ERROR_ACCESS_DENIED for a directory or a
// read-only file; ERROR_SHARING_VIOLATION for a file an open denies delete to.
DWORD RemovalAllowed(const std::string& linuxPath, const struct stat& entry);

} // namespace platform
