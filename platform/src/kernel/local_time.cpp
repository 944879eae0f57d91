// FILETIME <-> local FILETIME by the time zone's present offset from UTC.
#include "kernel/fail.h"
#include "kernel/time_ticks.h"

#include <ctime>

namespace platform {
namespace {

// Local time minus UTC now, in 100 ns ticks (TZ is read again at each call).
LONGLONG LocalOffsetTicks()
{
    tzset();
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return static_cast<LONGLONG>(local.tm_gmtoff) * static_cast<LONGLONG>(kTicksPerSecond);
}

BOOL Shift(const FILETIME* from, LPFILETIME to, LONGLONG offset)
{
    if (!from || !to)
        return Fail(ERROR_INVALID_PARAMETER);
    ULONGLONG ticks = TicksOf(*from);
    ULONGLONG distance = offset >= 0 ? static_cast<ULONGLONG>(offset) : 0 - static_cast<ULONGLONG>(offset);
    bool outOfRange = ticks > kMaxFileTime || (offset >= 0 ? ticks > kMaxFileTime - distance : ticks < distance);
    if (outOfRange)
        return Fail(ERROR_INVALID_PARAMETER);
    *to = FileTimeOf(offset >= 0 ? ticks + distance : ticks - distance);
    return TRUE;
}

} // namespace

} // namespace platform

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    return platform::Shift(lpFileTime, lpLocalFileTime, platform::LocalOffsetTicks());
}

BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    return platform::Shift(lpLocalFileTime, lpFileTime, -platform::LocalOffsetTicks());
}
