// FILETIME and timespec conversion.
#include "kernel/file_timespec.h"

#include <cstdint>

namespace platform {
namespace {

// Converts times both ways by moving the seconds between the 1601 and 1970 epochs and carrying the
// fraction in 100 ns ticks.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

} // namespace

FILETIME FiletimeFromTimespec(const timespec& time)
{
    std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kSecondsFrom1601To1970;
    // Tested while the count is still signed, as the unsigned product below would turn a negative
    // count into a huge time.
    if (seconds < 0)
        return FILETIME{0, 0}; // before 1601: the earliest FILETIME
    // 250 ns after the start of 1970 gives 116444736000000002; the odd 50 ns are dropped.
    auto ticks = static_cast<std::uint64_t>(seconds) * kTicksPerSecond + static_cast<std::uint64_t>(time.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

timespec TimespecFromFiletime(const FILETIME& time)
{
    std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    timespec result{};
    // The subtraction is signed because times before 1970 give negative seconds.
    result.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970);
    result.tv_nsec = static_cast<long>(ticks % kTicksPerSecond) * 100;
    return result;
}

} // namespace platform
