// Directories and path queries: CreateDirectory, RemoveDirectory, the current directory,
// GetFullPathName and GetTempPath. Returned paths use "/" as the system gives them.
#include "kernel/fail.h"
#include "kernel/file_path_error.h"
#include "kernel/path_map.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// A path that exists but is not a directory is ERROR_DIRECTORY; else as PathError.
DWORD DirectoryError(int error, const std::string& path, DWORD whenExists = ERROR_ALREADY_EXISTS)
{
    struct stat st {};
    // ENOTDIR can concern the last component or one before it. For "a.txt", a regular file, stat
    // succeeds and the answer is ERROR_DIRECTORY; for "a.txt/b" stat fails as well, and PathError
    // decides.
    if (error == ENOTDIR && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        return ERROR_DIRECTORY;
    return PathError(error, path, whenExists);
}

template <class Char>
BOOL CreateDirectoryOf(const Char* pathName)
{
    auto path = PathArgument(pathName);
    if (!path)
        return FALSE;
    // The umask narrows 0777, so a umask of 022 gives 0755.
    return mkdir(path->c_str(), 0777) == 0 ? TRUE : Fail(PathError(errno, *path));
}

template <class Char>
BOOL RemoveDirectoryOf(const Char* pathName)
{
    auto path = PathArgument(pathName);
    if (!path)
        return FALSE;
    // POSIX lets rmdir report a directory with entries as EEXIST as well as ENOTEMPTY, so EEXIST
    // is given the same meaning here.
    return rmdir(path->c_str()) == 0 ? TRUE : Fail(DirectoryError(errno, *path, ERROR_DIR_NOT_EMPTY));
}

template <class Char>
BOOL SetCurrentDirectoryOf(const Char* pathName)
{
    auto path = PathArgument(pathName);
    if (!path)
        return FALSE;
    return chdir(path->c_str()) == 0 ? TRUE : Fail(DirectoryError(errno, *path));
}

template <class Char>
DWORD GetCurrentDirectoryOf(DWORD capacity, Char* buffer)
{
    auto current = CurrentDirectory();
    // Zero is the failure value, as a current directory has at least one character.
    return current ? CopyToCaller(*current, buffer, capacity) : 0;
}

// The file part is the text after the last separator, or null when the path ends in one.
template <class Char>
DWORD GetFullPathNameOf(const Char* fileName, DWORD capacity, Char* buffer, Char** filePart)
{
    // Cleared before anything can fail, so the caller finds null after each early return.
    if (filePart != nullptr)
        *filePart = nullptr;
    auto path = PathArgument(fileName);
    if (!path)
        return 0;
    // An empty name is refused here, before AbsolutePath is asked to complete it.
    if (path->empty())
        return Fail(ERROR_INVALID_NAME, DWORD(0));
    auto full = AbsolutePath(*path);
    if (!full)
        return 0;
    DWORD length = CopyToCaller(*full, buffer, capacity);
    // A length below the capacity is taken as the sign that the text is in the buffer; otherwise
    // the buffer is not read and the file part stays null.
    if (length < capacity && filePart != nullptr) {
        DWORD start = length;
        // The scan runs back to just behind the last separator. For "/tmp/a.txt" the length is 10
        // and start stops at 5, which gives "a.txt"; for "/tmp/" start stays at 5, equal to the
        // length, and the file part remains null.
        while (start > 0 && buffer[start - 1] != '/')
            --start;
        if (start < length)
            *filePart = buffer + start;
    }
    return length;
}

// TMPDIR when set, else "/tmp", absolute and with a trailing separator.
template <class Char>
DWORD GetTempPathOf(DWORD capacity, Char* buffer)
{
    const char* configured = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, or the result would be the root directory.
    std::string directory = configured != nullptr && *configured != '\0' ? configured : "/tmp";
    auto full = AbsolutePath(directory + "/");
    return full ? CopyToCaller(*full, buffer, capacity) : 0;
}

} // namespace
} // namespace platform

// The security attributes are ignored in both variants; the umask alone shapes the new directory's
// permissions.
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) { return platform::CreateDirectoryOf(lpPathName); }
BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) { return platform::CreateDirectoryOf(lpPathName); }
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) { return platform::RemoveDirectoryOf(lpPathName); }
BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) { return platform::RemoveDirectoryOf(lpPathName); }
BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) { return platform::SetCurrentDirectoryOf(lpPathName); }
BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) { return platform::SetCurrentDirectoryOf(lpPathName); }

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    return platform::GetCurrentDirectoryOf(nBufferLength, lpBuffer);
}

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    return platform::GetCurrentDirectoryOf(nBufferLength, lpBuffer);
}

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart)
{
    return platform::GetFullPathNameOf(lpFileName, nBufferLength, lpBuffer, lpFilePart);
}

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart)
{
    return platform::GetFullPathNameOf(lpFileName, nBufferLength, lpBuffer, lpFilePart);
}

DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) { return platform::GetTempPathOf(nBufferLength, lpBuffer); }
DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) { return platform::GetTempPathOf(nBufferLength, lpBuffer); }
