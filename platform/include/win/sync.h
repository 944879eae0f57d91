// Events, mutexes, waits, critical sections, interlocked operations and Sleep.
#pragma once

#include "win/types.h"
#include "win/error.h"

#define INFINITE 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_FAILED 0xFFFFFFFFu
// WAIT_TIMEOUT (258) is in win/error.h.

// Events. A named event created a second time is the same object: the call succeeds with the last
// error ERROR_ALREADY_EXISTS and its reset mode and initial state are ignored. Security attributes
// are accepted and ignored.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName);
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCWSTR lpName);
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);

// Mutexes: owned recursively by one thread; a mutex whose owner ends is abandoned, and the next
// wait that takes it returns WAIT_ABANDONED (+ index).
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
BOOL WINAPI ReleaseMutex(HANDLE hMutex);

// Waits on events, mutexes, threads and the other waitable objects of the layer.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

void WINAPI Sleep(DWORD dwMilliseconds);

// Critical sections: recursive locks owned by one thread. The structure holds the layer's lock;
// its bytes are not for the caller.
typedef struct _RTL_CRITICAL_SECTION {
    alignas(8) BYTE LockStorage[64];
} RTL_CRITICAL_SECTION, CRITICAL_SECTION, *PCRITICAL_SECTION, *LPCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Interlocked operations: full barriers; arithmetic wraps around in 32 bits.
LONG WINAPI InterlockedIncrement(LONG volatile* Addend);                    // the new value
LONG WINAPI InterlockedDecrement(LONG volatile* Addend);                    // the new value
LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value);         // the old value
LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value);      // the old value
LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand); // the old value
