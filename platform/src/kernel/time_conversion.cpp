// SYSTEMTIME <-> FILETIME on the proleptic Gregorian calendar. 1601-01-01 begins a 400-year cycle,
// so day counts split into whole cycles, centuries, four-year spans and years without negatives.
#include "kernel/fail.h"
#include "kernel/time_ticks.h"

#include <algorithm>

namespace platform {
namespace {

// Leap days make up the odd counts: 400 * 365 + 97 = 146,097, 100 * 365 + 24 = 36,524 and 4 * 365
// + 1 = 1,461.
constexpr ULONGLONG kTicksPerMillisecond = 10'000;
constexpr ULONGLONG kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr ULONGLONG kDaysPer400Years = 146'097;
constexpr ULONGLONG kDaysPer100Years = 36'524;
constexpr ULONGLONG kDaysPer4Years = 1'461;
constexpr ULONGLONG kDaysPerYear = 365;
constexpr WORD kFirstYear = 1601;
constexpr WORD kLastYear = 30827;

// Days before each month, in a common year.
constexpr WORD kDaysBeforeMonth[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Month 13 yields the length of the year; DaysInMonth needs it for December, and SetDate's month
// search ends on it.
unsigned DaysBeforeMonth(unsigned year, unsigned month) // month 1 to 13
{
    return kDaysBeforeMonth[month - 1] + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

unsigned DaysInMonth(unsigned year, unsigned month) { return DaysBeforeMonth(year, month + 1) - DaysBeforeMonth(year, month); }

bool IsValid(const SYSTEMTIME& time)
{
    // The month range is tested before DaysInMonth uses the month as a table index. wDayOfWeek is
    // not looked at, so a wrong weekday does not invalidate a date.
    return time.wYear >= kFirstYear && time.wYear <= kLastYear && time.wMonth >= 1 && time.wMonth <= 12
        && time.wDay >= 1 && time.wDay <= DaysInMonth(time.wYear, time.wMonth) && time.wHour < 24
        && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

ULONGLONG DaysSinceEpoch(unsigned year, unsigned month, unsigned day)
{
    ULONGLONG years = year - kFirstYear;
    // Completed years only: the current year's leap day comes from DaysBeforeMonth. For
    // 2000-03-01, years is 399, so 145,635 + 99 - 3 + 0 + 60 + 1 - 1 = 145,791.
    return years * kDaysPerYear + years / 4 - years / 100 + years / 400 + DaysBeforeMonth(year, month) + day - 1;
}

void SetDate(ULONGLONG days, SYSTEMTIME& time)
{
    time.wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1601-01-01 was a Monday
    ULONGLONG cycles = days / kDaysPer400Years;
    days %= kDaysPer400Years;
    // Day 146,096 of a cycle would give century 4. Held at 3, it leaves 36,524 days, then 24 spans
    // and 1,460 days; the year, also held at 3, leaves 365, which is 31 December 2000.
    ULONGLONG centuries = std::min<ULONGLONG>(days / kDaysPer100Years, 3); // the 400th year's leap day
    days -= centuries * kDaysPer100Years;
    ULONGLONG spans = days / kDaysPer4Years;
    days %= kDaysPer4Years;
    ULONGLONG years = std::min<ULONGLONG>(days / kDaysPerYear, 3); // the fourth year's leap day
    days -= years * kDaysPerYear;
    unsigned year = static_cast<unsigned>(kFirstYear + cycles * 400 + centuries * 100 + spans * 4 + years);
    unsigned month = 1;
    // The remaining days are fewer than the year has, so the search stops at month 12 at the
    // latest.
    while (days >= DaysBeforeMonth(year, month + 1))
        ++month;
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(days - DaysBeforeMonth(year, month) + 1);
}

} // namespace

} // namespace platform

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    using namespace platform;
    // The pointers are tested first because IsValid reads through the reference.
    if (!lpSystemTime || !lpFileTime || !IsValid(*lpSystemTime))
        return Fail(ERROR_INVALID_PARAMETER);
    const SYSTEMTIME& time = *lpSystemTime;
    ULONGLONG seconds = (time.wHour * 60u + time.wMinute) * 60u + time.wSecond;
    *lpFileTime = FileTimeOf(DaysSinceEpoch(time.wYear, time.wMonth, time.wDay) * kTicksPerDay
                             + seconds * kTicksPerSecond + time.wMilliseconds * kTicksPerMillisecond);
    return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    using namespace platform;
    if (!lpFileTime || !lpSystemTime || TicksOf(*lpFileTime) > kMaxFileTime)
        return Fail(ERROR_INVALID_PARAMETER);
    ULONGLONG ticks = TicksOf(*lpFileTime);
    // Ticks below a whole millisecond are dropped, so a round trip rounds the file time down.
    ULONGLONG milliseconds = ticks % kTicksPerDay / kTicksPerMillisecond;
    SYSTEMTIME time{};
    SetDate(ticks / kTicksPerDay, time);
    // For example, 45,296,789 milliseconds split into 789, 56 seconds, 34 minutes and 12 hours.
    time.wMilliseconds = static_cast<WORD>(milliseconds % 1000);
    time.wSecond = static_cast<WORD>(milliseconds / 1000 % 60);
    time.wMinute = static_cast<WORD>(milliseconds / 60'000 % 60);
    time.wHour = static_cast<WORD>(milliseconds / 3'600'000);
    *lpSystemTime = time;
    return TRUE;
}
