/*
 * Checks the conversions between calendar fields, FILETIME ticks and local time, and then the
 * running clocks. Two helpers join and split the 64-bit tick count, so expectations can be written
 * as plain numbers. Conversions are checked against fixed dates, by round trips over twelve
 * centuries of days, and at the edges where they must refuse. The local-time tests change the
 * process-wide TZ variable, which their fixture saves and restores.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace {

// The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
ULONGLONG TicksOf(const FILETIME& time) { return (ULONGLONG{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

FILETIME FileTime(ULONGLONG ticks) { return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

// A tick is 100 nanoseconds, so a millisecond is 10,000 ticks and a day 864,000,000,000.
constexpr ULONGLONG kTicksPerSecond = 10'000'000;
constexpr ULONGLONG kTicksPerDay = 86'400 * kTicksPerSecond;

struct KnownTime {
    SYSTEMTIME time; // wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds
    ULONGLONG ticks;
};

// Ticks count from 1601-01-01. In the 2000-02-29 row, 59 days (31 + 28) have passed since 1
// January, and 12:34:56.789 is 45,296,789 ms. The last row takes 5807 off the largest signed
// value, which leaves a count ending in 0000, a whole millisecond.
const KnownTime kKnownTimes[] = {
    {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},                                   // the epoch, a Monday
    {{1601, 1, 2, 2, 0, 0, 0, 1}, kTicksPerDay + 10'000},
    {{1970, 1, 4, 1, 0, 0, 0, 0}, 116'444'736'000'000'000ull},          // a Thursday
    {{2000, 1, 6, 1, 0, 0, 0, 0}, 125'911'584'000'000'000ull},          // a Saturday
    {{2000, 2, 2, 29, 12, 34, 56, 789}, 125'911'584'000'000'000ull + 59 * kTicksPerDay + 45'296'789ull * 10'000},
    {{2024, 1, 1, 1, 23, 59, 59, 999}, 133'486'271'999'990'000ull},
    {{30828, 9, 4, 14, 2, 48, 5, 477}, 0x7FFF'FFFF'FFFF'FFFFull - 5807}, // the last millisecond shown
};

TEST(TimeConversion, KnownTimesBothWays)
{
    for (const KnownTime& known : kKnownTimes) {
        SYSTEMTIME time = known.time;
        time.wDayOfWeek = 6; // ignored on input
        FILETIME fileTime{};
        // The year 30828 can be produced from ticks but is refused as input, so the last row is
        // checked one way only.
        if (known.time.wYear <= 30827) {
            ASSERT_TRUE(SystemTimeToFileTime(&time, &fileTime)) << known.time.wYear;
            EXPECT_EQ(TicksOf(fileTime), known.ticks) << known.time.wYear;
        }
        fileTime = FileTime(known.ticks);
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
        // SYSTEMTIME is eight 16-bit fields without padding, so comparing bytes compares every
        // field, the computed weekday included.
        EXPECT_EQ(std::memcmp(&back, &known.time, sizeof back), 0)
            << back.wYear << "-" << back.wMonth << "-" << back.wDay << " dow " << back.wDayOfWeek;
    }
}

TEST(TimeConversion, EveryDayRoundTripsAndTheWeekdaysAdvance)
{
    SYSTEMTIME previous{};
    // A cycle has 146,097 days; counting 366 for each year gives 439,200 days, slightly more than
    // three cycles.
    for (ULONGLONG day = 0; day < 400 * 366 * 3; ++day) { // three 400-year cycles
        // Takes the last millisecond of the day, 23:59:59.999, where a rounding slip would move
        // the result into the next date.
        FILETIME fileTime = FileTime(day * kTicksPerDay + kTicksPerDay - 10'000);
        SYSTEMTIME time{};
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &time));
        // Day 0 has no predecessor to compare with; from then on the weekday steps by one and
        // wraps from 6 to 0.
        if (day > 0) {
            ASSERT_EQ(time.wDayOfWeek, (previous.wDayOfWeek + 1) % 7) << day;
        }
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&time, &back));
        ASSERT_EQ(TicksOf(back), TicksOf(fileTime)) << day;
        previous = time;
    }
}

TEST(TimeConversion, InvalidFieldsAreRefused)
{
    // Each row has one field out of range for its date. The zero weekday is not the reason for
    // refusal, since the valid leap days below carry it too.
    const SYSTEMTIME invalid[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, // outside the years
        {2000, 0, 0, 1, 0, 0, 0, 0},   {2000, 13, 0, 1, 0, 0, 0, 0},
        {2000, 1, 0, 0, 0, 0, 0, 0},   {2000, 4, 0, 31, 0, 0, 0, 0},
        {1900, 2, 0, 29, 0, 0, 0, 0},  {2100, 2, 0, 29, 0, 0, 0, 0},  // not leap years
        {2000, 2, 0, 30, 0, 0, 0, 0},  {2000, 1, 0, 1, 24, 0, 0, 0},
        {2000, 1, 0, 1, 0, 60, 0, 0},  {2000, 1, 0, 1, 0, 0, 60, 0},
        {2000, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& time : invalid) {
        // The 42 is a marker: a refused conversion must leave the output as it was.
        FILETIME untouched = FileTime(42);
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&time, &untouched)) << time.wYear << "-" << time.wMonth << "-" << time.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(TicksOf(untouched), 42u);
    }
    // Years divisible by 400 keep their leap day, unlike 1900 and 2100 above.
    for (const SYSTEMTIME& leapDay : {SYSTEMTIME{2000, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{2400, 2, 0, 29, 0, 0, 0, 0}}) {
        FILETIME fileTime;
        EXPECT_TRUE(SystemTimeToFileTime(&leapDay, &fileTime)) << leapDay.wYear;
    }
    // One tick above the largest signed 64-bit value, and so outside the accepted range.
    FILETIME topBitSet = FileTime(0x8000'0000'0000'0000ull);
    SYSTEMTIME time;
    EXPECT_FALSE(FileTimeToSystemTime(&topBitSet, &time));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Runs with TZ set to the given POSIX zone, restored afterwards.
class TimeZone : public testing::Test {
protected:
    // tzset makes the C library reread TZ. The setting holds for the whole process, not just the
    // calling thread.
    void Use(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    void SetUp() override
    {
        // Copies the text, because a later setenv may invalidate the pointer getenv returned.
        if (const char* zone = std::getenv("TZ"))
            m_saved = zone;
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from being set to an empty text; TearDown
    // then removes the variable.
    std::optional<std::string> m_saved;
};

TEST_F(TimeZone, LocalFileTimeShiftsByThePresentOffset)
{
    // POSIX zones count westward, so the minus sign means local time is ahead: UTC plus 3 hours,
    // or 108,000,000,000 ticks.
    Use("UTC-3"); // three hours east of UTC
    const FILETIME utc = FileTime(125'911'584'000'000'000ull);
    FILETIME local{}, back{};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(TicksOf(local) - TicksOf(utc), 3 * 3600 * kTicksPerSecond);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(TicksOf(back), TicksOf(utc));

    SYSTEMTIME system, wall;
    GetSystemTime(&system);
    GetLocalTime(&wall);
    FILETIME systemFt, wallFt;
    SystemTimeToFileTime(&system, &systemFt);
    SystemTimeToFileTime(&wall, &wallFt);
    // The unsigned difference is made signed so that a wall time behind UTC would read as a
    // negative shift. The two clocks are read one after the other, hence the tolerance of two
    // seconds.
    LONGLONG shift = static_cast<LONGLONG>(TicksOf(wallFt) - TicksOf(systemFt));
    EXPECT_NEAR(static_cast<double>(shift), 3.0 * 3600 * kTicksPerSecond, 2.0 * kTicksPerSecond);
}

TEST_F(TimeZone, ShiftBeyondTheRangeIsRefused)
{
    // Going to local time takes 5 hours off and would push 0 below the epoch; going back adds 5
    // hours and would pass the largest value.
    Use("UTC+5"); // five hours west
    FILETIME zero = FileTime(0), out;
    EXPECT_FALSE(FileTimeToLocalFileTime(&zero, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    FILETIME last = FileTime(0x7FFF'FFFF'FFFF'FFFFull);
    EXPECT_FALSE(LocalFileTimeToFileTime(&last, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Clocks, SystemTimeIsTheUnixClock)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Subtracting the ticks at 1970-01-01 moves the count to the Unix epoch. std::time gives whole
    // seconds, so an exact match cannot be expected.
    double seconds = static_cast<double>(TicksOf(now) - 116'444'736'000'000'000ull) / kTicksPerSecond;
    EXPECT_NEAR(seconds, static_cast<double>(std::time(nullptr)), 2.0);
}

TEST(Clocks, TickCountsAndPerformanceCounterAdvance)
{
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10'000'000);
    ULONGLONG ticks64 = GetTickCount64();
    // The order of these three reads matters. The DWORD subtraction below also holds across a
    // wrap: from 0xFFFFFFFE to 1 it gives 3.
    DWORD ticks32 = GetTickCount();
    const ULONGLONG ticksAfter = GetTickCount64();
    // the low 32 bits of the same clock: between the two reads around it
    EXPECT_LE(ticks32 - static_cast<DWORD>(ticks64), ticksAfter - ticks64);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(30);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // 30 ms at 10,000,000 counts per second is 300,000 counts. There is no upper limit, as a sleep
    // may run long.
    EXPECT_GE(after.QuadPart - before.QuadPart, 30 * frequency.QuadPart / 1000);
    EXPECT_GE(GetTickCount64() - ticks64, 29u);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
