// DeleteFileA/W, MoveFileA/W and MoveFileExA/W. A read-only file is neither deleted nor replaced,
// and a file that an open denies delete to is neither deleted, moved nor replaced.
#include "kernel/file_copy.h"
#include "kernel/fail.h"
#include "kernel/file_path_error.h"
#include "kernel/file_removal.h"
#include "kernel/file_share.h"
#include "kernel/path_map.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Deletes and moves paths, with errors passed as Win32 codes until the outer templates set the
// last error. A move checks its flags, the source and then an existing target before it tries a
// rename. Only when the rename fails across file systems, and the flags allow it, is a regular
// file copied and its source removed.
constexpr DWORD kSupportedMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;

DWORD DeletePath(const std::string& path)
{
    struct stat entry {};
    // lstat looks at the entry itself, so a symbolic link is judged and removed as a link, not as
    // its target.
    if (lstat(path.c_str(), &entry) != 0)
        return PathError(errno, path);
    if (DWORD error = RemovalAllowed(path, entry))
        return error;
    return unlink(path.c_str()) == 0 ? ERROR_SUCCESS : PathError(errno, path);
}

DWORD MovePath(const std::string& from, const std::string& to, DWORD flags)
{
    if (flags & ~kSupportedMoveFlags)
        return ERROR_INVALID_PARAMETER;
    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    struct stat source {};
    if (lstat(from.c_str(), &source) != 0)
        return PathError(errno, from);
    // Share modes are claimed on regular files only, so other kinds have nothing to check.
    if (S_ISREG(source.st_mode))
        if (DWORD error = CheckDeleteShare(from))
            return error;
    struct stat target {};
    bool sameEntry = false;
    if (lstat(to.c_str(), &target) == 0) {
        // The same device and inode mean that both paths name one file, as when a path is moved
        // onto itself. The target checks are then skipped, since nothing foreign would be
        // replaced.
        sameEntry = target.st_dev == source.st_dev && target.st_ino == source.st_ino;
        if (!sameEntry && !replace)
            return ERROR_ALREADY_EXISTS;
        // A directory does not replace another entry, even with MOVEFILE_REPLACE_EXISTING.
        if (!sameEntry && S_ISDIR(source.st_mode))
            return ERROR_ACCESS_DENIED;
        if (!sameEntry)
            if (DWORD error = RemovalAllowed(to, target))
                return error;
    }
    // RENAME_NOREPLACE lets the kernel refuse a target that appeared after the lstat above. It
    // must be off for the same entry, where the target exists by definition and the rename would
    // fail with EEXIST.
    unsigned renameFlags = replace || sameEntry ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), renameFlags) == 0)
        return ERROR_SUCCESS;
    // Errors other than EXDEV are final, and directories and links are not copied.
    if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(source.st_mode))
        return PathError(errno, to);
    if (int error = CopyRegularFile(from, to, replace))
        return PathError(error, to);
    // The source goes only after a complete copy. If it cannot be removed, the call fails and both
    // files remain.
    return unlink(from.c_str()) == 0 ? ERROR_SUCCESS : PathError(errno, from);
}

template <class Char>
BOOL DeleteFileOf(const Char* fileName)
{
    auto path = PathArgument(fileName);
    if (!path)
        return FALSE;
    DWORD error = DeletePath(*path);
    return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

template <class Char>
BOOL MoveFileOf(const Char* existingName, const Char* newName, DWORD flags)
{
    auto from = PathArgument(existingName);
    if (!from)
        return FALSE;
    auto to = PathArgument(newName);
    if (!to)
        return FALSE;
    DWORD error = MovePath(*from, *to, flags);
    return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

} // namespace
} // namespace platform

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) { return platform::DeleteFileOf(lpFileName); }
BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) { return platform::DeleteFileOf(lpFileName); }

// MoveFile copies files (not directories) to another file system; MoveFileEx only with
// MOVEFILE_COPY_ALLOWED, else the move fails with ERROR_NOT_SAME_DEVICE.
BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    return platform::MoveFileOf(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName)
{
    return platform::MoveFileOf(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    return platform::MoveFileOf(lpExistingFileName, lpNewFileName, dwFlags);
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    return platform::MoveFileOf(lpExistingFileName, lpNewFileName, dwFlags);
}
