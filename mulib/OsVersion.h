// OsVersion: the Windows version as (platform id, major, minor), asked once per process.
#pragma once

#include <windows.h>

struct OsVersion {
    DWORD platformId; // 1: the 9x family, 2: the NT family
    DWORD major;
    DWORD minor;

    bool operator==(const OsVersion& other) const = default;
    // Ordered by platform id, then major, then minor.
    bool operator>=(const OsVersion& other) const;

    // The running system's version; (0, 0, 0), not cached, when the system cannot say.
    static OsVersion GetCurrent();

    static const OsVersion Windows95;
    static const OsVersion Windows98;
    static const OsVersion WindowsMe;
    static const OsVersion WindowsNT351;
    static const OsVersion WindowsNT4;
    static const OsVersion Windows2000;
    static const OsVersion WindowsXP;
    static const OsVersion WindowsServer2003;
};
