// SFTP times (seconds since 1970 UTC with nanoseconds) and Windows file times (100 ns units
// since 1601 UTC). Both directions keep millisecond precision; SFTP seconds are taken as the
// 32-bit C time value the protocol's older layout carries.
#include "sftp/FileAttributes.h"

namespace SFTP {

namespace {

constexpr uint64_t kUnitsPerSecond = 10000000;
constexpr uint64_t kUnitsPerMillisecond = 10000;
constexpr uint64_t kUnixEpochSeconds = 11644473600; // 1601-01-01 to 1970-01-01

} // namespace

bool SftpTimeToFileTime(FILETIME& fileTime, uint64_t seconds, uint32_t nanoseconds)
{
    const uint64_t units = ((seconds & 0xFFFFFFFF) + kUnixEpochSeconds) * kUnitsPerSecond +
                           (nanoseconds / 1000000 % 1000) * kUnitsPerMillisecond;
    fileTime.dwLowDateTime = static_cast<DWORD>(units);
    fileTime.dwHighDateTime = static_cast<DWORD>(units >> 32);
    return true;
}

bool FileTimeToSftpTime(uint64_t& seconds, uint32_t& nanoseconds, const FILETIME& fileTime)
{
    const uint64_t units = (uint64_t{fileTime.dwHighDateTime} << 32) | fileTime.dwLowDateTime;
    if (units / kUnitsPerSecond < kUnixEpochSeconds)
        return false;
    seconds = units / kUnitsPerSecond - kUnixEpochSeconds;
    nanoseconds = static_cast<uint32_t>(units % kUnitsPerSecond / kUnitsPerMillisecond) * 1000000;
    return true;
}

} // namespace SFTP
