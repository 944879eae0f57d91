// Shared helpers of the KvLib and text-file reader tests: a scratch directory, byte files and
// owned Win32 objects.
#pragma once

#include "foundation/TextConversion.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// UTF-16 of UTF-8 text.
inline widestring Wide(const std::string& utf8)
{
    utf8string source;
    source.assign(utf8);
    return ToWideString(source);
}

// text followed by tail.
inline widestring Joined(const widestring& text, const char16_t* tail)
{
    widestring joined = text;
    joined += tail;
    return joined;
}

// A fresh directory below the system's temporary directory, removed with everything in it.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        static std::atomic<unsigned> serial{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("found2." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(serial++));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The UTF-8 path of name in the directory.
    std::string Path(const std::string& name) const { return (m_path / name).string(); }
    widestring WidePath(const std::string& name) const { return Wide(Path(name)); }

    void WriteBytes(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_path;
};

// A Win32 handle closed at the end of the test (if still open).
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    ~OwnedHandle() { CloseHandle(m_handle); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// True while handle names an open event (SetEvent fails on a closed handle).
inline bool IsOpenEvent(HANDLE handle) { return ResetEvent(handle) != FALSE; }
