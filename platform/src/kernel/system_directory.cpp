// GetSystemDirectory and GetWindowsDirectory: both the executable's directory.
#include "kernel/process_paths.h"

#include "kernel/fail.h"

namespace {

// Serves all four exported functions by fetching the directory as UTF-16, converting it to the
// form the buffer's type selects and leaving the copy or the size report to one helper.
template <class Unit>
UINT CopyDirectory(Unit* buffer, UINT size)
{
    const std::u16string directory = platform::SystemDirectory();
    // An empty path is reported as an error with length 0.
    if (directory.empty())
        return platform::Fail(ERROR_PATH_NOT_FOUND, 0u);
    const auto text = platform::TextForForm(directory, buffer);
    return platform::CopyOrTellSize<Unit>(text, buffer, size);
}

} // namespace

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) { return CopyDirectory(lpBuffer, uSize); }
UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyDirectory(lpBuffer, uSize); }
UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) { return CopyDirectory(lpBuffer, uSize); }
UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyDirectory(lpBuffer, uSize); }
