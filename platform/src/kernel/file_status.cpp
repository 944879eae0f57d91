// File status through statx.
#include "kernel/file_status.h"

#include "kernel/file_timespec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {
namespace {

// Fills a FileStatus from statx and derives the Windows attributes from its mode and link flag.
// The path form of QueryStatus asks twice: through symbolic links for the target's data, then at
// the path itself for isLink. The descriptor form asks once and leaves isLink as the caller had
// it. Both go through Query, which writes mode, size and times only after statx succeeds, so a
// failure leaves their earlier values.
timespec TimespecOf(const statx_timestamp& stamp)
{
    timespec time{};
    time.tv_sec = stamp.tv_sec;
    time.tv_nsec = stamp.tv_nsec;
    return time;
}

int Query(int dirFd, const char* path, int flags, FileStatus& status)
{
    struct statx sx {};
    if (statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return errno;
    status.mode = sx.stx_mode;
    status.size = sx.stx_size;
    status.lastAccess = FiletimeFromTimespec(TimespecOf(sx.stx_atime));
    status.lastWrite = FiletimeFromTimespec(TimespecOf(sx.stx_mtime));
    // The returned mask tells whether the file system supplied a birth time; without that bit
    // stx_btime must not be used.
    status.creation = (sx.stx_mask & STATX_BTIME) ? FiletimeFromTimespec(TimespecOf(sx.stx_btime)) : status.lastWrite;
    return 0;
}

} // namespace

bool HasWriteBit(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

bool FileStatus::IsDirectory() const { return S_ISDIR(mode); }

bool FileStatus::IsReadOnly() const { return !IsDirectory() && !HasWriteBit(mode); }

DWORD FileStatus::Attributes() const
{
    DWORD attributes = 0;
    if (IsDirectory())
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (IsReadOnly())
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (isLink)
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    // FILE_ATTRIBUTE_NORMAL stands only alone: a plain file of mode 0644 gets it, while one of
    // mode 0444 gets READONLY instead.
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool IsLinkAt(int dirFd, const char* path)
{
    struct statx sx {};
    return statx(dirFd, path, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) == 0 && S_ISLNK(sx.stx_mode);
}

int QueryStatus(int dirFd, const char* path, FileStatus& status)
{
    const int error = Query(dirFd, path, 0, status);
    // A dangling link already fails the first query, so it reports the error with isLink false.
    status.isLink = error == 0 && IsLinkAt(dirFd, path);
    return error;
}

int QueryStatus(int fd, FileStatus& status) { return Query(fd, "", AT_EMPTY_PATH, status); }

} // namespace platform
