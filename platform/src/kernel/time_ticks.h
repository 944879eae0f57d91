// FILETIME as one 64-bit count of 100 ns intervals since 1601-01-01.
#pragma once

#include <windows.h>

namespace platform {

constexpr ULONGLONG kTicksPerSecond = 10'000'000;
constexpr ULONGLONG kMaxFileTime = 0x7FFF'FFFF'FFFF'FFFFull; // the largest a SYSTEMTIME can show
constexpr ULONGLONG kUnixEpochTicks = 116'444'736'000'000'000ull; // 1970-01-01 as a FILETIME

inline ULONGLONG TicksOf(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline FILETIME FileTimeOf(ULONGLONG ticks)
{
    return {static_cast<DWORD>(ticks & 0xFFFF'FFFFu), static_cast<DWORD>(ticks >> 32)};
}

} // namespace platform
