// ReplaceFileA/W: one rename puts the replacement in place, after it has taken the replaced
// file's permissions, so readers see the old file or the new one and never a mix.
#include "kernel/errno_map.h"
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

// ReplacePath refuses a call with any bit outside this mask before it looks at either file.
constexpr DWORD kSupportedReplaceFlags =
    REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS;

// The owner and group where the process may set them: both, else the group alone, else neither.
void CopyOwnership(const std::string& to, const struct stat& from)
{
    // Passing -1 as the user leaves the owner as it is, so the second call changes the group only.
    // Neither result is reported, because ownership is copied as far as the process's privileges
    // reach.
    if (fchownat(AT_FDCWD, to.c_str(), from.st_uid, from.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
        fchownat(AT_FDCWD, to.c_str(), static_cast<uid_t>(-1), from.st_gid, AT_SYMLINK_NOFOLLOW);
}

// Ownership first: changing it may clear set-id bits that the mode then restores.
DWORD CopyPermissions(const std::string& to, const struct stat& from, DWORD flags)
{
    CopyOwnership(to, from);
    // The mask drops the file type and keeps the permission, set-id and sticky bits: a st_mode of
    // 0100644 gives 0644. chmod follows symbolic links, which is why ReplacePath first makes sure
    // that the replacement is a regular file.
    if (chmod(to.c_str(), from.st_mode & 07777) == 0 || (flags & REPLACEFILE_IGNORE_ACL_ERRORS))
        return ERROR_SUCCESS;
    return ErrorFromErrno(errno);
}

DWORD ReplacePath(const std::string& replaced, const std::string& replacement, DWORD flags)
{
    if (flags & ~kSupportedReplaceFlags)
        return ERROR_INVALID_PARAMETER;
    struct stat source {};
    if (lstat(replacement.c_str(), &source) != 0)
        return PathError(errno, replacement);
    // lstat does not follow links, so a symbolic link given as the replacement is refused here, as
    // a directory is.
    if (!S_ISREG(source.st_mode))
        return ERROR_ACCESS_DENIED;
    if (DWORD error = CheckDeleteShare(replacement))
        return error;
    struct stat target {};
    if (lstat(replaced.c_str(), &target) != 0)
        return PathError(errno, replaced);
    // Whatever the reason the replaced file may not go, read-only or denied by a share mode, the
    // caller gets this one error.
    if (!S_ISREG(target.st_mode) || RemovalAllowed(replaced, target) != ERROR_SUCCESS)
        return ERROR_UNABLE_TO_REMOVE_REPLACED;
    // This is the first step that changes anything on disk. The checks stand above it so that a
    // refusal by one of them leaves both files untouched.
    if (DWORD error = CopyPermissions(replacement, target, flags))
        return error;
    // rename swaps the name in one step but works only within one file system; a failure of any
    // kind gives the same error.
    return rename(replacement.c_str(), replaced.c_str()) == 0 ? ERROR_SUCCESS : ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

template <class Char>
BOOL ReplaceFileOf(const Char* replacedName, const Char* replacementName, const Char* backupName, DWORD flags,
                   LPVOID exclude, LPVOID reserved)
{
    // A backup name is refused, not ignored, so a caller never takes a TRUE result to mean that a
    // backup was made.
    if (backupName || exclude || reserved)
        return Fail(ERROR_INVALID_PARAMETER);
    auto replaced = PathArgument(replacedName);
    if (!replaced)
        return FALSE;
    auto replacement = PathArgument(replacementName);
    if (!replacement)
        return FALSE;
    DWORD error = ReplacePath(*replaced, *replacement, flags);
    return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

} // namespace
} // namespace platform

BOOL WINAPI ReplaceFileA(LPCSTR lpReplacedFileName, LPCSTR lpReplacementFileName, LPCSTR lpBackupFileName,
                         DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved)
{
    return platform::ReplaceFileOf(lpReplacedFileName, lpReplacementFileName, lpBackupFileName, dwReplaceFlags,
                                   lpExclude, lpReserved);
}

BOOL WINAPI ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName,
                         DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved)
{
    return platform::ReplaceFileOf(lpReplacedFileName, lpReplacementFileName, lpBackupFileName, dwReplaceFlags,
                                   lpExclude, lpReserved);
}
