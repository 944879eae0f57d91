// The Windows view of a file's status: attributes, times and size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <sys/types.h>

namespace platform {

struct FileStatus {
    mode_t mode = 0;
    std::uint64_t size = 0;
    FILETIME creation{};   // the birth time where the file system keeps one, else the last write
    FILETIME lastAccess{};
    FILETIME lastWrite{};
    bool isLink = false; // the path itself is a symbolic link (the rest describes its target)

    bool IsDirectory() const;
    // A file without any write permission bit; directories are never read-only.
    bool IsReadOnly() const;
    // A symbolic link adds FILE_ATTRIBUTE_REPARSE_POINT to its target's attributes.
    DWORD Attributes() const;
};

// Reads the status of `path` relative to `dirFd` (AT_FDCWD, or a descriptor with an empty path).
// Follows symbolic links, noting in isLink that the path was one; returns 0 or the errno value.
int QueryStatus(int dirFd, const char* path, FileStatus& status);

// Whether `path` relative to `dirFd` is itself a symbolic link.
bool IsLinkAt(int dirFd, const char* path);

// The status of an open descriptor; returns 0 or the errno value.
int QueryStatus(int fd, FileStatus& status);

// Whether a mode has any write permission bit.
bool HasWriteBit(mode_t mode);

} // namespace platform
