// File objects and owned descriptors.
#include "kernel/file_object.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A negative descriptor or a failed fstat gives 0, a value that matches no S_IS* test.
unsigned int FileTypeOf(int fd)
{
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 ? static_cast<unsigned int>(st.st_mode & S_IFMT) : 0u;
}

} // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        // The descriptor already held is closed before the new one is taken, or it would leak. The
        // self check above keeps an object assigned to itself from closing its own descriptor.
        if (m_fd >= 0)
            close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        close(m_fd);
}

int Descriptor::Release()
{
    int fd = m_fd;
    // With -1 stored, the destructor closes nothing, so closing the returned descriptor is up to
    // the caller.
    m_fd = -1;
    return fd;
}

DWORD ExpandGenericAccess(DWORD access)
{
    struct GenericRow {
        DWORD generic;
        DWORD rights;
    };
    static constexpr GenericRow kGenericRights[] = {
        {GENERIC_READ, FILE_GENERIC_READ},
        {GENERIC_WRITE, FILE_GENERIC_WRITE},
        {GENERIC_EXECUTE, FILE_GENERIC_EXECUTE},
        {GENERIC_ALL, FILE_ALL_ACCESS},
    };
    DWORD expanded = access;
    // Tests read `access`, not `expanded`: GENERIC_READ | DELETE becomes FILE_GENERIC_READ |
    // DELETE, other bits passing through.
    for (const auto& row : kGenericRights)
        if (access & row.generic)
            expanded = (expanded & ~row.generic) | row.rights;
    return expanded;
}

FileObject::FileObject(Descriptor data, DWORD access, Descriptor shareLock)
    : m_data(std::move(data)), m_fileType(FileTypeOf(m_data.Get())), m_access(access), m_shareLock(std::move(shareLock))
{
}

std::shared_ptr<FileObject> ResolveFile(HANDLE handle) { return ResolveHandleAs<FileObject>(handle); }

} // namespace platform
