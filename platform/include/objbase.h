// COM initialisation of a thread and the task allocator (which frees what the shell hands out).
#pragma once

#include "win/types.h"

typedef enum tagCOINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
} COINIT;
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106u))

// The first call of a thread S_OK, every further one in the same model S_FALSE (each needs its
// CoUninitialize); another model RPC_E_CHANGED_MODE, which is not counted. A reserved pointer or unknown
// flags: E_INVALIDARG.
HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
HRESULT WINAPI CoInitialize(LPVOID pvReserved);  // the apartment model
void WINAPI CoUninitialize();

LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
void WINAPI CoTaskMemFree(LPVOID pv);  // null is allowed
