// GetVersionEx: a recent Windows on the NT platform, so that the NT code paths run.
#include <windows.h>

#include "kernel/fail.h"

#include <cstring>

namespace {

constexpr DWORD kMajor = 10;
constexpr DWORD kMinor = 0;
constexpr DWORD kBuild = 19045;

// The size the caller stored in the structure tells which of the two layouts it passed; another
// size is refused before anything is written.
template <class Plain, class Extended>
BOOL FillVersion(Plain* info)
{
    if (!info)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    const DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(Plain) && size != sizeof(Extended))
        return platform::Fail(ERROR_INSUFFICIENT_BUFFER);
    // Clearing exactly the stated size stays within the caller's structure. It also wipes the size
    // field, hence the saved copy written back next.
    std::memset(info, 0, size);
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // wProductType exists only in the longer layout, so the cast must stay behind this size test.
    if (size == sizeof(Extended))
        reinterpret_cast<Extended*>(info)->wProductType = VER_NT_WORKSTATION;
    return TRUE;
}

} // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    return FillVersion<OSVERSIONINFOA, OSVERSIONINFOEXA>(lpVersionInformation);
}

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation)
{
    return FillVersion<OSVERSIONINFOW, OSVERSIONINFOEXW>(lpVersionInformation);
}
