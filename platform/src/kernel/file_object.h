// The kernel object behind a file handle: an owned descriptor and the access it was opened with.
#pragma once

#include "kernel/kernel_object.h"

#include <memory>

namespace platform {

// An owned descriptor, closed when the holder goes; -1 holds nothing.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release();

private:
    int m_fd = -1;
};

// Rights that read data, write data, or both, after generic rights are expanded.
constexpr DWORD kReadDataRights = FILE_READ_DATA;
constexpr DWORD kWriteDataRights = FILE_WRITE_DATA | FILE_APPEND_DATA;

// Expands GENERIC_* rights into the file rights they stand for.
DWORD ExpandGenericAccess(DWORD access);

class FileObject : public KernelObject {
public:
    // `access` is the expanded access mask; `shareLock` is an extra read-only descriptor that
    // carries the share-mode locks when `data` itself cannot (not readable), else empty.
    FileObject(Descriptor data, DWORD access, Descriptor shareLock = Descriptor());

    const char* KindName() const override { return "File"; }
    int Fd() const { return m_data.Get(); }
    // The type bits of the descriptor's file (S_IFMT of st_mode), read once when the object is made;
    // 0 when they could not be read. An owned descriptor never changes its file.
    unsigned int FileType() const { return m_fileType; }
    DWORD Access() const { return m_access; }
    bool Allows(DWORD rights) const { return (m_access & rights) != 0; }

private:
    Descriptor m_data;
    unsigned int m_fileType;
    DWORD m_access;
    Descriptor m_shareLock; // closed with the object, which ends its share claims
};

// The file object a handle names, or nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> ResolveFile(HANDLE handle);

} // namespace platform
