// Clocks and the conversions between SYSTEMTIME and FILETIME (100 ns units since 1601-01-01 UTC).
#pragma once

#include "win/types.h"

// Milliseconds since the system started; the 32-bit form wraps around after 49.7 days.
DWORD WINAPI GetTickCount();
ULONGLONG WINAPI GetTickCount64();

// A monotonic counter and its frequency in counts per second.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);              // UTC
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);               // local wall-clock time
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// Both fail with ERROR_INVALID_PARAMETER for fields out of range (years 1601 to 30827) or a FILETIME
// with its top bit set. wDayOfWeek is ignored on input and filled on output.
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);

// Shift by the local time zone's present offset from UTC (daylight saving time as it is now).
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
