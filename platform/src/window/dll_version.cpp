// "Comctl32.dll" and "Shell32.dll": their versions through "DllGetVersion". The common controls are those
// of version 6.10 (themed, with balloon tips); the shell is version 6.1.
#include "window/window_modules.h"

#include <shlwapi.h>

namespace platform::window {
namespace {

// An aggregate filled by position, so the braces below must keep the order major, minor, build.
struct Version {
    DWORD major;
    DWORD minor;
    DWORD build;
};

HRESULT Fill(DLLVERSIONINFO* info, const Version& version)
{
    // The caller sets cbSize before the call. Only an exact match passes: the longer
    // DLLVERSIONINFO2 is refused with E_INVALIDARG, and nothing is written to it.
    if (!info || info->cbSize != sizeof(DLLVERSIONINFO))
        return E_INVALIDARG;
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = version.build;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

// The minor number is a whole number, not a decimal fraction: {6, 10, 0} reports major 6, minor
// 10, which ranks above 6.9.
HRESULT CALLBACK Comctl32DllGetVersion(DLLVERSIONINFO* info) { return Fill(info, {6, 10, 0}); }
HRESULT CALLBACK Shell32DllGetVersion(DLLVERSIONINFO* info) { return Fill(info, {6, 1, 0}); }

} // namespace

const ModuleDefinition& Comctl32Module()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const ModuleDefinition module{
        "Comctl32.dll",
        {
            Export("DllGetVersion", Comctl32DllGetVersion),
            Export("InitCommonControls", InitCommonControls),
            Export("InitCommonControlsEx", InitCommonControlsEx),
        },
        false,
    };
    return module;
}

const ModuleDefinition& Shell32Module()
{
    static const ModuleDefinition module{"Shell32.dll", {Export("DllGetVersion", Shell32DllGetVersion)}, false};
    return module;
}

} // namespace platform::window
