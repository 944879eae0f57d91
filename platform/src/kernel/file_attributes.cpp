// GetFileAttributesA/W and SetFileAttributesA/W. Only FILE_ATTRIBUTE_READONLY changes anything:
// set, it removes every write bit of a file; cleared, it gives the owner write permission back.
#include "kernel/fail.h"
#include "kernel/file_path_error.h"
#include "kernel/file_status.h"
#include "kernel/path_map.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

// Reads and changes file attributes by way of the file's status and permission bits. Both
// directions convert the path argument first and then query the status, and an errno from the
// system becomes a Win32 code through PathError.
template <class Char>
DWORD AttributesOf(const Char* fileName)
{
    auto path = PathArgument(fileName);
    if (!path)
        return INVALID_FILE_ATTRIBUTES;
    FileStatus status;
    if (int error = QueryStatus(AT_FDCWD, path->c_str(), status))
        return Fail(PathError(error, *path), INVALID_FILE_ATTRIBUTES);
    return status.Attributes();
}

// Setting read-only turns 0664 into 0444; clearing it then gives 0644, because only the owner's
// bit comes back. A mode that already has a write bit is kept as it is.
mode_t ModeWith(mode_t mode, bool readOnly)
{
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    if (readOnly)
        return mode & ~kWriteBits;
    return HasWriteBit(mode) ? mode : mode | S_IWUSR;
}

template <class Char>
BOOL SetAttributesOf(const Char* fileName, DWORD attributes)
{
    auto path = PathArgument(fileName);
    if (!path)
        return FALSE;
    FileStatus status;
    if (int error = QueryStatus(AT_FDCWD, path->c_str(), status))
        return Fail(PathError(error, *path));
    // For a directory the call succeeds and changes nothing.
    if (status.IsDirectory())
        return TRUE;
    mode_t mode = ModeWith(status.mode & 07777, (attributes & FILE_ATTRIBUTE_READONLY) != 0);
    // The mask drops the file type but keeps the set-id and sticky bits. An unchanged mode skips
    // chmod, so a caller who does not own the file can still succeed when there is nothing to
    // change.
    if (mode != (status.mode & 07777) && chmod(path->c_str(), mode) != 0)
        return Fail(PathError(errno, *path));
    return TRUE;
}

} // namespace
} // namespace platform

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) { return platform::AttributesOf(lpFileName); }
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) { return platform::AttributesOf(lpFileName); }

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    return platform::SetAttributesOf(lpFileName, dwFileAttributes);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes)
{
    return platform::SetAttributesOf(lpFileName, dwFileAttributes);
}
