// The version triple and its process-wide cache (filled without a lock: racing first calls store the same).
#include "mulib/OsVersion.h"

#include <cstring>
#include <tuple>

namespace {

// Asks Windows for its version on the first successful call and answers later calls from
// g_current. The result is compared with the named constants, either for equality or by rank.
bool g_known = false;
OsVersion g_current{};

} // namespace

// These are constant-initialized, so the constructor of a global such as Secur32Dll can compare
// with them before main.
const OsVersion OsVersion::Windows95{1, 4, 0};
const OsVersion OsVersion::Windows98{1, 4, 10};
const OsVersion OsVersion::WindowsMe{1, 4, 90};
const OsVersion OsVersion::WindowsNT351{2, 3, 51};
const OsVersion OsVersion::WindowsNT4{2, 4, 0};
const OsVersion OsVersion::Windows2000{2, 5, 0};
const OsVersion OsVersion::WindowsXP{2, 5, 1};
const OsVersion OsVersion::WindowsServer2003{2, 5, 2};

bool OsVersion::operator>=(const OsVersion& other) const
{
    // The platform id outranks the rest: NT 3.51 {2, 3, 51} is >= Me {1, 4, 90} despite its lower
    // major number.
    return std::tie(platformId, major, minor) >= std::tie(other.platformId, other.major, other.minor);
}

OsVersion OsVersion::GetCurrent()
{
    if (g_known)
        return g_current;
    OSVERSIONINFOA info;
    std::memset(&info, 0, sizeof info);
    // The structure's size must be filled in before the call, which otherwise fails.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return OsVersion{0, 0, 0};
    g_current = OsVersion{info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion};
    g_known = true;
    return g_current;
}
