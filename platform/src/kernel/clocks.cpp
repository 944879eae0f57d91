// The tick count, the performance counter and the system time.
#include "kernel/fail.h"
#include "kernel/time_ticks.h"

#include <ctime>

namespace platform {
namespace {

// Reads the system's clocks through Now and converts seconds and nanoseconds to the units of each
// call. Tick counts, the performance counter and the time of day each use a clock of their own, so
// their values cannot be compared. GetSystemTime and GetLocalTime build on
// GetSystemTimeAsFileTime.
constexpr LONGLONG kPerformanceFrequency = 10'000'000; // 100 ns counts, far from 64-bit overflow

struct timespec Now(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return now;
}

} // namespace

} // namespace platform

// Boot time, as the system's tick count includes time spent suspended.
ULONGLONG WINAPI GetTickCount64()
{
    struct timespec now = platform::Now(CLOCK_BOOTTIME);
    // Parts of a millisecond are cut off: 5 s and 999,999,999 ns give 5999.
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1'000'000;
}

// Keeps the low 32 bits, so the count starts again from 0 after about 49.7 days.
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64() & 0xFFFF'FFFFu); }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    // The monotonic clock does not jump when the time of day is set, so differences between two
    // readings stay meaningful.
    struct timespec now = platform::Now(CLOCK_MONOTONIC);
    // 2 s and 500 ns give 20,000,005 counts.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(now.tv_sec) * platform::kPerformanceFrequency + now.tv_nsec / 100;
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    lpFrequency->QuadPart = platform::kPerformanceFrequency;
    return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    // The clock counts from 1970, so the epoch's own tick value is added to reach file time.
    struct timespec now = platform::Now(CLOCK_REALTIME);
    *lpSystemTimeAsFileTime = platform::FileTimeOf(platform::kUnixEpochTicks
                                                   + static_cast<ULONGLONG>(now.tv_sec) * platform::kTicksPerSecond
                                                   + static_cast<ULONGLONG>(now.tv_nsec) / 100);
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    FileTimeToSystemTime(&now, lpSystemTime);
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    FILETIME now, local;
    GetSystemTimeAsFileTime(&now);
    FileTimeToLocalFileTime(&now, &local);
    FileTimeToSystemTime(&local, lpSystemTime);
}
