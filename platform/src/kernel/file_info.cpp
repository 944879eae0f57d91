// GetFileType, GetFileTime and SetFileTime.
#include "kernel/errno_map.h"
#include "kernel/fail.h"
#include "kernel/file_object.h"
#include "kernel/file_status.h"
#include "kernel/file_timespec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

DWORD TypeOf(mode_t mode)
{
    if (S_ISREG(mode) || S_ISDIR(mode) || S_ISBLK(mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

// A time to set, or UTIME_OMIT for a null pointer or a zero value.
timespec TimeToSet(const FILETIME* time)
{
    if (time == nullptr || (time->dwLowDateTime == 0 && time->dwHighDateTime == 0)) {
        timespec omit{};
        omit.tv_nsec = UTIME_OMIT;
        return omit;
    }
    return TimespecFromFiletime(*time);
}

} // namespace
} // namespace platform

// FILE_TYPE_UNKNOWN is a success only with a last error of NO_ERROR.
DWORD WINAPI GetFileType(HANDLE hFile)
{
    using namespace platform;
    auto file = ResolveFile(hFile);
    if (!file)
        return FILE_TYPE_UNKNOWN;
    struct stat st {};
    if (fstat(file->Fd(), &st) != 0)
        return Fail(ErrorFromErrno(errno), DWORD(FILE_TYPE_UNKNOWN));
    DWORD type = TypeOf(st.st_mode);
    if (type == FILE_TYPE_UNKNOWN)
        SetLastError(NO_ERROR);
    return type;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime)
{
    using namespace platform;
    auto file = ResolveFile(hFile);
    if (!file)
        return FALSE;
    FileStatus status;
    if (int error = QueryStatus(file->Fd(), status))
        return Fail(ErrorFromErrno(error));
    if (lpCreationTime != nullptr)
        *lpCreationTime = status.creation;
    if (lpLastAccessTime != nullptr)
        *lpLastAccessTime = status.lastAccess;
    if (lpLastWriteTime != nullptr)
        *lpLastWriteTime = status.lastWrite;
    return TRUE;
}

// The creation time is kept by the file system and cannot be set; it is accepted and ignored.
BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime,
                        const FILETIME* lpLastWriteTime)
{
    using namespace platform;
    auto file = ResolveFile(hFile);
    if (!file)
        return FALSE;
    if (!file->Allows(FILE_WRITE_ATTRIBUTES))
        return Fail(ERROR_ACCESS_DENIED);
    const timespec times[2] = {TimeToSet(lpLastAccessTime), TimeToSet(lpLastWriteTime)};
    if (futimens(file->Fd(), times) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}
