// FILETIME (100 ns units since 1601-01-01 UTC) and the system's struct timespec.
#pragma once

#include <windows.h>

#include <ctime>

namespace platform {

// Times before 1601 give the earliest FILETIME, 0.
FILETIME FiletimeFromTimespec(const timespec& time);
timespec TimespecFromFiletime(const FILETIME& time);

} // namespace platform
