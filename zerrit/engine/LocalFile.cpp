#include "zerrit/engine/LocalFile.h"

#include <windows.h>

namespace zerrit {
namespace {

// Closes the handle when the read is over.
struct FileHandle {
    HANDLE handle;
    ~FileHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

constexpr DWORD kReadBlock = 1 << 20;

} // namespace

bool LocalFile::OpenLocalFile(const std::string& fileName)
{
    CloseLocalFile();
    const FileHandle file{CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE)
        return false;
    // Room for the whole of a file of known size, so that the blocks go in without moving what is read.
    if (LARGE_INTEGER size; GetFileSizeEx(file.handle, &size) && size.QuadPart > 0)
        m_contents.reserve(static_cast<size_t>(size.QuadPart) + kReadBlock);
    for (;;) {
        const size_t at = m_contents.size();
        m_contents.resize(at + kReadBlock);
        DWORD got = 0;
        const BOOL read = ReadFile(file.handle, m_contents.data() + at, kReadBlock, &got, nullptr);
        m_contents.resize(at + got);
        if (!read) {
            CloseLocalFile();
            return false;
        }
        if (got == 0)
            break;
    }
    m_open = !m_contents.empty();
    return m_open;
}

void LocalFile::CloseLocalFile()
{
    m_contents.clear();
    m_contents.shrink_to_fit();
    m_open = false;
}

std::string_view LocalFile::Bytes() const { return m_contents; }

} // namespace zerrit
