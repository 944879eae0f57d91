// DateTime: clock rounding, unpacking, calendar edges and the ISO 8601 texts.
#include "foundation/DateTime.h"
#include "foundation/UInt64ToString.h"
#include "foundation/TextClasses.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests build instants as microsecond counts from 0001-01-01T00:00:00 and check what DateTime
// makes of them. At composes a count from days and a time of day, DateTime::Unpack rounds it to a
// precision and splits it into a DateTimeInfo, and Text runs DateTimeInfo::Format on the result.
// Errors are checked by type and mostly by exact message. The last tests cover file time counts,
// the system clock and number formatting in a chosen radix.
constexpr int64_t kMicrosecondsPerDay = 86400000000;
// Days from 0001-01-01 to 1970-01-01: 1969 years of 365 days give 718685, and 477 leap days bring
// it to 719162.
constexpr int64_t kDaysTo1970 = 719162;

// Nothing is range-checked or rounded; At(1, 2) is 86400000000 + 7200000000 = 93600000000.
int64_t At(int64_t days, int64_t hour = 0, int64_t minute = 0, int64_t second = 0, int64_t micro = 0)
{
    return days * kMicrosecondsPerDay + ((hour * 60 + minute) * 60 + second) * 1000000 + micro;
}

std::string Text(const DateTimeInfo& info)
{
    char buffer[DateTimeInfo::kMicrosecondsLength];
    // The end of the text comes from what Format returns, so the buffer needs no terminator.
    return std::string(buffer, info.Format(buffer));
}

std::string Text(int64_t microseconds, int32_t precision)
{
    return Text(DateTime(microseconds).Unpack(precision));
}

TEST(DateTime, TextsAtEachPrecision)
{
    // The fraction .678901 rounds up at both coarser precisions: second 5 becomes 6, and 678.901
    // ms becomes 679.
    const int64_t t = At(kDaysTo1970 + 19724, 3, 4, 5, 678901); // 2024-01-02
    EXPECT_EQ(Text(t, DateTimeInfo::Seconds), "2024-01-02T03:04:06Z");
    EXPECT_EQ(Text(t, DateTimeInfo::Milliseconds), "2024-01-02T03:04:05.679Z");
    EXPECT_EQ(Text(t, DateTimeInfo::Microseconds), "2024-01-02T03:04:05.678901Z");
    // One microsecond short of half a second, so the second stays 5. Likewise the 1499
    // microseconds below are 1.499 ms and give .001.
    EXPECT_EQ(Text(At(kDaysTo1970 + 19724, 3, 4, 5, 499999), DateTimeInfo::Seconds), "2024-01-02T03:04:05Z");
    EXPECT_EQ(Text(At(kDaysTo1970 + 19724, 3, 4, 5, 1499), DateTimeInfo::Milliseconds), "2024-01-02T03:04:05.001Z");
}

TEST(DateTime, UnpackZeroIsMondayTheFirstOfYearOne)
{
    const DateTimeInfo info = DateTime(0).Unpack(DateTimeInfo::Microseconds);
    EXPECT_EQ(Text(info), "0001-01-01T00:00:00.000000Z");
    EXPECT_EQ(info.dayOfYear, 1u);
    EXPECT_EQ(info.dayOfWeek, 1u);
    // Day 0 is a Monday, numbered 1. 719162 leaves 3 when divided by 7, so this day is three
    // weekdays later, number 4.
    EXPECT_EQ(DateTime(At(kDaysTo1970)).Unpack(0).dayOfWeek, 4u); // 1970-01-01, a Thursday
}

TEST(DateTime, LeapDays)
{
    struct Case {
        int64_t days;
        const char* text;
        uint32_t dayOfYear;
    };
    // Offsets of 25567 days before and 47482 days after 1970 reach 1 January of 1900 and 2100.
    // Adding 58 gives 28 February and 59 gives 1 March, as neither century year has a leap day; in
    // 2000 and 2400 day 60 is 29 February.
    const Case cases[] = {
        {kDaysTo1970 + 11016, "2000-02-29T00:00:00Z", 60},
        {kDaysTo1970 + 11322, "2000-12-31T00:00:00Z", 366},
        {kDaysTo1970 + 157113, "2400-02-29T00:00:00Z", 60},
        {kDaysTo1970 - 25567 + 58, "1900-02-28T00:00:00Z", 59},
        {kDaysTo1970 - 25567 + 59, "1900-03-01T00:00:00Z", 60},
        {kDaysTo1970 + 47482 + 58, "2100-02-28T00:00:00Z", 59},
        {kDaysTo1970 + 47482 + 59, "2100-03-01T00:00:00Z", 60},
    };
    for (const Case& c : cases) {
        const DateTimeInfo info = DateTime(At(c.days)).Unpack(DateTimeInfo::Seconds);
        EXPECT_EQ(Text(info), c.text);
        EXPECT_EQ(info.dayOfYear, c.dayOfYear) << c.text;
    }
}

TEST(DateTime, LastInstantAndRoundingPastIt)
{
    // The years 1 to 9999 hold 9999 * 365 + 2424 leap days = 3652059 days, so this is the last
    // microsecond before year 10000.
    const int64_t last = At(3652059) - 1; // 9999-12-31T23:59:59.999999
    EXPECT_EQ(Text(last, DateTimeInfo::Microseconds), "9999-12-31T23:59:59.999999Z");
    EXPECT_EQ(DateTime(last).Unpack(2).dayOfYear, 365u);
    // Rounding .999999 up at either precision carries through to year 10000, which must raise an
    // error rather than wrap or be cut back.
    for (int32_t precision : {DateTimeInfo::Seconds, DateTimeInfo::Milliseconds}) {
        try {
            DateTime(last).Unpack(precision);
            FAIL() << "no error";
        } catch (const DateTime::UnpackErr& err) {
            EXPECT_STREQ(err.what(), "DateTime: datetime to unpack is too large");
        }
    }
    // Adding half a second to INT64_MAX would overflow, so a range check made only after such an
    // addition could not be relied on here.
    EXPECT_THROW(DateTime(INT64_MAX).Unpack(DateTimeInfo::Seconds), DateTime::UnpackErr);
}

TEST(DateTime, UnpackRefusesNegativeAndBadPrecision)
{
    try {
        DateTime(-1).Unpack(DateTimeInfo::Seconds);
        FAIL() << "no error";
    } catch (const DateTime::UnpackErr& err) {
        EXPECT_STREQ(err.what(), "DateTime: datetime to unpack is negative");
    }
    // 0 and 2 are accepted in other tests, so these values lie just outside the range on either
    // side.
    for (int32_t precision : {-1, 3}) {
        try {
            DateTime(0).Unpack(precision);
            FAIL() << "no error";
        } catch (const InvalidPrecisionErr& err) {
            EXPECT_STREQ(err.what(), "The specified time precision is invalid");
        }
    }
}

TEST(DateTimeInfo, FormatChecksRangesButNotMonthLengths)
{
    // A default DateTimeInfo is midnight on 0001-01-01 at seconds precision, so the tests only set
    // the fields they are about.
    DateTimeInfo february31;
    february31.month = 2;
    february31.day = 31;
    EXPECT_EQ(Text(february31), "0001-02-31T00:00:00Z");

    struct Case {
        uint32_t DateTimeInfo::*field;
        uint32_t value;
        const char* text;
    };
    const Case cases[] = {
        {&DateTimeInfo::month, 0, "DateTimeInfo out of range (year 1, month 0, day 1, hour 0, minute 0, second 0, "
                                  "millisecond 0, microsecond 0)"},
        {&DateTimeInfo::hour, 24, "DateTimeInfo out of range (year 1, month 1, day 1, hour 24, minute 0, second 0, "
                                  "millisecond 0, microsecond 0)"},
        {&DateTimeInfo::second, 60, "DateTimeInfo out of range (year 1, month 1, day 1, hour 0, minute 0, second 60, "
                                    "millisecond 0, microsecond 0)"},
        {&DateTimeInfo::year, 10000, "DateTimeInfo out of range (year 10000, month 1, day 1, hour 0, minute 0, "
                                     "second 0, millisecond 0, microsecond 0)"},
    };
    for (const Case& c : cases) {
        DateTimeInfo info;
        // The dot binds tighter than .*, so this reads as info.*(c.field): each case spoils one
        // field and leaves the defaults in the others.
        info.*c.field = c.value;
        try {
            Text(info);
            FAIL() << c.text;
        } catch (const DateTimeInfo::OutOfRangeErr& err) {
            EXPECT_STREQ(err.what(), c.text);
        }
    }
    DateTimeInfo badPrecision;
    badPrecision.precision = 3;
    EXPECT_THROW(Text(badPrecision), InvalidPrecisionErr);
}

TEST(DateTime, FileTimeCountsRoundHalfUp)
{
    const int64_t base = DateTime::FromFileTimeCount(0).Microseconds();
    EXPECT_EQ(base, 0x00B36168B6A58000);
    EXPECT_EQ(Text(base, DateTimeInfo::Seconds), "1601-01-01T00:00:00Z");
    // A file time count is in units of 100 ns: 14 is 1.4 microseconds and gives 1, while 15 is 1.5
    // and gives 2.
    EXPECT_EQ(DateTime::FromFileTimeCount(14).Microseconds() - base, 1);
    EXPECT_EQ(DateTime::FromFileTimeCount(15).Microseconds() - base, 2);
    EXPECT_EQ(DateTime::FromFileTimeCount(19).Microseconds() - base, 2);
}

TEST(DateTime, NowInUtcFollowsTheSystemClock)
{
    FILETIME before{};
    FILETIME after{};
    GetSystemTimeAsFileTime(&before);
    const DateTime now = DateTime::Now(true);
    GetSystemTimeAsFileTime(&after);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    auto count = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    // The bounds go through the same conversion as the file times they came from, so rounding
    // cannot push them past a clock value read between them.
    EXPECT_GE(now.Microseconds(), DateTime::FromFileTimeCount(count(before)).Microseconds());
    EXPECT_LE(now.Microseconds(), DateTime::FromFileTimeCount(count(after)).Microseconds());
}

TEST(UInt64ToString, RadixAndWidth)
{
    EXPECT_EQ(UInt64ToString(255, 16, 4), "00ff");
    EXPECT_EQ(UInt64ToString(0, 10, 0), "0");
    EXPECT_EQ(UInt64ToString(12345, 10, 2), "12345");
    // The width is a minimum: a negative one pads nothing, and 12345 at width 2 above is not cut.
    EXPECT_EQ(UInt64ToString(35, 36, -5), "z");
    EXPECT_EQ(UInt64ToString(UINT64_MAX, 2, 0), std::string(64, '1'));
    EXPECT_EQ(UInt64ToString(UINT64_MAX, 10, 22), "0018446744073709551615");
    EXPECT_EQ(UInt64ToWideString(10, 16, 3), widestring(u"00a"));
}

} // namespace
