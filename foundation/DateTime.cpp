// DateTime: clock reading, unpacking through the month-start table, and ISO 8601 text.
#include "foundation/DateTime.h"

#include "foundation/AssertionFailed.h"

#include <windows.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kFirstYear = 1;
constexpr uint32_t kLastYear = 9999;
// Microseconds from 0001-01-01 to 1601-01-01 (584,388 days).
constexpr uint64_t kMicrosecondsBefore1601 = 0x00B36168B6A58000ull;

bool IsLeapYear(uint32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// month must be 1 to 12, as it indexes the table unchecked.
uint32_t DaysInMonth(uint32_t year, uint32_t month)
{
    static constexpr uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Entry 12 * (year - 1) + (month - 1) is the day number of that month's first day; the last entry
// is the day number of 10000-01-01. Built once and read-only afterwards.
const std::vector<uint32_t>& MonthStarts()
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> starts;
        starts.reserve(12 * kLastYear + 1);
        uint32_t day = 0;
        for (uint32_t year = kFirstYear; year <= kLastYear; ++year)
            for (uint32_t month = 1; month <= 12; ++month) {
                // The day count is stored before the month is added, so entries begin 0, 31, 59
                // and entry 12 is 365. The push after the loops adds the end mark that Unpack uses
                // to detect dates past year 9999.
                starts.push_back(day);
                day += DaysInMonth(year, month);
            }
        starts.push_back(day);
        return starts;
    }();
    return table;
}

// Built before main runs, so no thread pays for it later.
[[maybe_unused]] const bool kMonthStartsBuilt = !MonthStarts().empty();

uint64_t RoundingUnit(int32_t precision)
{
    static constexpr uint64_t kUnits[] = {1000000, 1000, 1};
    // precision is the index into kUnits, so it must be checked before the access.
    if (precision < DateTimeInfo::Seconds || precision > DateTimeInfo::Microseconds)
        throw InvalidPrecisionErr();
    return kUnits[precision];
}

// The remainder of v by base, leaving the quotient in v.
uint32_t TakeRemainder(uint64_t& v, uint64_t base)
{
    const uint64_t remainder = v % base;
    v /= base;
    return static_cast<uint32_t>(remainder);
}

// Fills the field from its last digit backwards, padding with zeros: 7 in two digits gives "07".
// Digits that do not fit are dropped silently, which is why Format checks the ranges first.
// Returns the position after the field.
char* WriteDigits(char* out, uint32_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return out + digits;
}

struct FieldRange {
    const char* name;
    uint32_t DateTimeInfo::*field;
    uint32_t min;
    uint32_t max;
};

constexpr FieldRange kFieldRanges[] = {
    {"year", &DateTimeInfo::year, kFirstYear, kLastYear},
    {"month", &DateTimeInfo::month, 1, 12},
    {"day", &DateTimeInfo::day, 1, 31},
    {"hour", &DateTimeInfo::hour, 0, 23},
    {"minute", &DateTimeInfo::minute, 0, 59},
    {"second", &DateTimeInfo::second, 0, 59},
    {"millisecond", &DateTimeInfo::millisecond, 0, 999},
    {"microsecond", &DateTimeInfo::microsecond, 0, 999},
};

// Collects all fields before deciding, so the error text shows every value and not just the first
// bad one. The day is compared with 31 whatever the month.
void CheckRanges(const DateTimeInfo& info)
{
    bool inRange = true;
    std::string text = "DateTimeInfo out of range (";
    for (const FieldRange& range : kFieldRanges) {
        const uint32_t value = info.*range.field;
        inRange = inRange && value >= range.min && value <= range.max;
        if (range.field != kFieldRanges[0].field)
            text += ", ";
        text += std::string(range.name) + " " + std::to_string(value);
    }
    if (!inRange)
        throw DateTimeInfo::OutOfRangeErr(text + ")");
}

} // namespace

DateTime DateTime::FromFileTimeCount(uint64_t hundredNanoseconds)
{
    // Rounds half up to whole microseconds: 14 units give 1, 25 give 3. Even the largest 64-bit
    // count, divided by 10 and moved to year 1, stays below the signed limit, so the result is
    // never negative.
    const uint64_t microseconds = hundredNanoseconds / 10 + (hundredNanoseconds % 10 >= 5 ? 1 : 0);
    return DateTime(static_cast<int64_t>(microseconds + kMicrosecondsBefore1601));
}

DateTime DateTime::Now(bool utc)
{
    FILETIME fileTime{};
    if (utc) {
        GetSystemTimeAsFileTime(&fileTime);
    } else {
        // SYSTEMTIME carries milliseconds only, so a local reading is coarser than FILETIME could
        // hold.
        SYSTEMTIME localTime{};
        GetLocalTime(&localTime);
        SystemTimeToFileTime(&localTime, &fileTime);
    }
    ULARGE_INTEGER count;
    count.LowPart = fileTime.dwLowDateTime;
    count.HighPart = fileTime.dwHighDateTime;
    return FromFileTimeCount(count.QuadPart);
}

DateTimeInfo DateTime::Unpack(int32_t precision) const
{
    if (microseconds_ < 0)
        throw UnpackErr("DateTime: datetime to unpack is negative");
    const uint64_t unit = RoundingUnit(precision);
    // Unsigned, so rounding up the largest count cannot overflow.
    uint64_t v = static_cast<uint64_t>(microseconds_);
    // Rounding comes before the split so that a carry runs through all fields: at Seconds
    // precision 23:59:59.5 becomes 00:00:00 of the next day. Without the unit > 1 test, a unit of
    // 1 would add 1 to every value, as remainder 0 reaches the half 0.
    const uint64_t remainder = v % unit;
    v -= remainder;
    if (unit > 1 && remainder >= unit / 2)
        v += unit;

    DateTimeInfo info;
    info.precision = precision;
    // The smallest field must come off first, because each call leaves the next larger unit in v.
    // 90,061,002,003 gives microsecond 3, millisecond 2, then second, minute and hour 1 each, with
    // 1 day left.
    info.microsecond = TakeRemainder(v, 1000);
    info.millisecond = TakeRemainder(v, 1000);
    info.second = TakeRemainder(v, 60);
    info.minute = TakeRemainder(v, 60);
    info.hour = TakeRemainder(v, 24);
    const uint64_t days = v;

    // The search starts at days / 31, never past the answer, and takes a few steps at most.
    const std::vector<uint32_t>& starts = MonthStarts();
    // No month is longer than 31 days, so entry days / 31 starts on or before the wanted day. The
    // loop ends at the first month starting later. For 2024-01-01, day 738,885, it starts at
    // 23,835 and stops at 24,277, so the distance grows with the date.
    size_t next = static_cast<size_t>(std::min<uint64_t>(days / 31, starts.size()));
    while (next < starts.size() && starts[next] <= days)
        ++next;
    // Reached when even the end mark is not past the day, which rounding up in the last half unit
    // of year 9999 can also cause.
    if (next == starts.size())
        throw UnpackErr("DateTime: datetime to unpack is too large");
    const size_t k = next - 1;

    info.year = static_cast<uint32_t>(k / 12 + 1);
    info.month = static_cast<uint32_t>(k % 12 + 1);
    info.day = static_cast<uint32_t>(days - starts[k] + 1);
    // k - k % 12 is the entry of January in the same year, so 1 January counts as day 1.
    info.dayOfYear = static_cast<uint32_t>(days - starts[k - k % 12] + 1);
    // Day 0, 0001-01-01, is a Monday and gives 1, so Sunday is 0.
    info.dayOfWeek = static_cast<uint32_t>((days + 1) % 7);
    return info;
}

size_t DateTimeInfo::Format(std::span<char> buffer) const
{
    // The buffer must have room for the longest form even when a lower precision writes less.
    ASSERT(buffer.size() >= kMicrosecondsLength);
    CheckRanges(*this);
    // Called only for its exception on an invalid precision; the unit is not used.
    RoundingUnit(precision);

    char* out = buffer.data();
    out = WriteDigits(out, year, 4);
    *out++ = '-';
    out = WriteDigits(out, month, 2);
    *out++ = '-';
    out = WriteDigits(out, day, 2);
    *out++ = 'T';
    out = WriteDigits(out, hour, 2);
    *out++ = ':';
    out = WriteDigits(out, minute, 2);
    *out++ = ':';
    out = WriteDigits(out, second, 2);
    if (precision >= Milliseconds) {
        *out++ = '.';
        out = WriteDigits(out, millisecond, 3);
    }
    // The microseconds follow the milliseconds without a separator, so 2 and 3 read ".002003".
    if (precision == Microseconds)
        out = WriteDigits(out, microsecond, 3);
    *out++ = 'Z';
    // No terminating zero is written; the caller must use the returned length.
    return static_cast<size_t>(out - buffer.data());
}
