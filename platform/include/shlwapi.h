// Version information of the layer's system libraries: the "DllGetVersion" export of "Comctl32.dll" and
// "Shell32.dll", reached by name through LoadLibrary and GetProcAddress.
#pragma once

#include "win/types.h"

typedef struct _DllVersionInfo {
    DWORD cbSize;  // sizeof(DLLVERSIONINFO); other sizes are refused with E_INVALIDARG
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
} DLLVERSIONINFO;
#define DLLVER_PLATFORM_WINDOWS 0x00000001
#define DLLVER_PLATFORM_NT 0x00000002
typedef HRESULT (CALLBACK* DLLGETVERSIONPROC)(DLLVERSIONINFO*);
