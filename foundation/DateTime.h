// A point in time as signed 64-bit microseconds since 0001-01-01 00:00:00 (proleptic Gregorian),
// its calendar fields and its ISO 8601 text. A DateTime carries no zone; the text ends in "Z",
// so the formatting functions take UTC: callers format only times made with Now(true) or
// otherwise known to be UTC.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

// Base of all date and time errors.
class DateTimeErr : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A precision other than DateTimeInfo::Seconds, Milliseconds or Microseconds.
class InvalidPrecisionErr : public DateTimeErr {
public:
    InvalidPrecisionErr() : DateTimeErr("The specified time precision is invalid") {}
};

// The calendar fields of a DateTime.
struct DateTimeInfo {
    class Err : public DateTimeErr {
    public:
        using DateTimeErr::DateTimeErr;
    };
    class OutOfRangeErr : public Err {
    public:
        using Err::Err;
    };

    enum Precision : int32_t { Seconds = 0, Milliseconds = 1, Microseconds = 2 };
    // Characters written by Format at each precision.
    static constexpr size_t kSecondsLength = 20;
    static constexpr size_t kMillisecondsLength = 24;
    static constexpr size_t kMicrosecondsLength = 27;

    int32_t precision = Seconds;
    uint32_t year = 1;         // 1 to 9999
    uint32_t month = 1;        // 1 to 12
    uint32_t day = 1;          // 1 to 31
    uint32_t hour = 0;         // 0 to 23
    uint32_t minute = 0;       // 0 to 59
    uint32_t second = 0;       // 0 to 59
    uint32_t millisecond = 0;  // 0 to 999
    uint32_t microsecond = 0;  // 0 to 999
    uint32_t dayOfYear = 1;    // 1 to 366
    uint32_t dayOfWeek = 1;    // 0 = Sunday to 6 = Saturday

    // Writes the UTC time as "YYYY-MM-DDThh:mm:ss[.mmm[uuu]]Z" into buffer (at least
    // kMicrosecondsLength characters, no terminator written) and returns the characters written.
    // Raises OutOfRangeErr for a field outside its range (the day is not checked per month) and
    // InvalidPrecisionErr; nothing is written then.
    size_t Format(std::span<char> buffer) const;
};

class DateTime {
public:
    class Err : public DateTimeErr {
    public:
        using DateTimeErr::DateTimeErr;
    };
    class UnpackErr : public Err {
    public:
        using Err::Err;
    };

    DateTime() = default;
    explicit DateTime(int64_t microseconds) : microseconds_(microseconds) {}

    // The current time: UTC when utc is true, else local wall-clock time (never to be formatted).
    static DateTime Now(bool utc);
    // A count of 100-nanosecond intervals since 1601-01-01, rounded half up to microseconds.
    static DateTime FromFileTimeCount(uint64_t hundredNanoseconds);

    // The calendar fields, rounded half up to the precision. Raises UnpackErr for a negative
    // time or one at or after 10000-01-01 (after rounding), InvalidPrecisionErr for a bad precision.
    DateTimeInfo Unpack(int32_t precision) const;

    int64_t Microseconds() const { return microseconds_; }

private:
    int64_t microseconds_ = 0;
};
