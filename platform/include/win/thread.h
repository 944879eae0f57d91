// Threads, their exit codes, and the identities of the current thread and process.
#pragma once

#include "win/types.h"

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define STILL_ACTIVE 259
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

// Starts a thread running lpStartAddress(lpParameter); the handle is signalled when the thread ends.
// Security attributes are accepted and ignored; dwStackSize 0 means the default stack.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);

// Ends the calling thread at once: no destructors run and no handlers see it, held locks stay held,
// owned mutexes become abandoned. On the process's main thread the process goes on until every thread
// started through this layer has ended, then exits with the exit code of the last thread to end.
[[noreturn]] void WINAPI ExitThread(DWORD dwExitCode);

// STILL_ACTIVE while the thread runs, then its exit code.
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

HANDLE WINAPI GetCurrentThread();
DWORD WINAPI GetCurrentThreadId();
HANDLE WINAPI GetCurrentProcess();
DWORD WINAPI GetCurrentProcessId();
