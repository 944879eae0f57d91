// errno to Win32 error codes, as one table.
#include "kernel/errno_map.h"

#include <cerrno>

namespace platform {
namespace {

// Maps errno values to Win32 codes by a linear search of a constant table. EEXIST is settled
// before the search from the caller's argument, and a number without a row ends as a general
// failure.
struct ErrnoRow {
    int error;
    DWORD code;
};

// Several errno values share one code, such as EACCES, EPERM, EROFS and EISDIR, so the mapping
// cannot be run backwards. The first matching row wins.
constexpr ErrnoRow kErrnoTable[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EBADF, ERROR_INVALID_HANDLE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EIO, ERROR_GEN_FAILURE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBUSY, ERROR_BUSY},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EPIPE, ERROR_NO_DATA},
    {EINTR, ERROR_OPERATION_ABORTED},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENXIO, ERROR_FILE_NOT_FOUND},
    {ENODEV, ERROR_NOT_READY},
};

} // namespace

DWORD ErrorFromErrno(int error, DWORD whenExists)
{
    // EEXIST has no row because its code depends on the call: CreateFile passes ERROR_FILE_EXISTS,
    // for example.
    if (error == EEXIST)
        return whenExists;
    for (const auto& row : kErrnoTable)
        if (row.error == error)
            return row.code;
    return ERROR_GEN_FAILURE;
}

} // namespace platform
