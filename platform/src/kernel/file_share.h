// Windows share modes between the opens of one file, in this process and across processes.
// Each open records, as open-file-description read locks on reserved bytes far beyond any real
// data, which of read, write and delete it does and which of them it denies to others; a
// whole-file flock makes checking and recording one step. The claims last as long as the
// descriptor's open file description. Where the file system refuses locks, sharing is not enforced.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Checks an open with the expanded `access` and `share` mode against the file's other opens and
// records it on `fd` (which must be open for reading). Opens without data or delete access take
// no part. ERROR_SUCCESS or ERROR_SHARING_VIOLATION.
DWORD ClaimShare(int fd, DWORD access, DWORD share);

// Whether the file may be deleted or renamed now: ERROR_SHARING_VIOLATION when an open of it
// denies delete, else ERROR_SUCCESS (also when the file cannot be opened to look).
DWORD CheckDeleteShare(const std::string& linuxPath);

} // namespace platform
