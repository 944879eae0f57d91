// Child processes: CreateProcessA over posix_spawn, the process handle (waits, exit code,
// termination). The child shares the standard descriptors 0 to 2 of this process, and so the
// terminal, which the console hands to it until the last child has ended; no other handle or
// descriptor is inherited.
//
// The command line is split by the Windows argument rules, and its program is looked up on PATH.
// The command shell is this system's: "cmd.exe" (or "cmd") alone starts the user's $SHELL (else
// /bin/sh) interactively, and "cmd.exe /c TEXT" runs /bin/sh -c TEXT with the rest of the line as
// it stands. Other cmd switches, an environment block, a current directory, creation flags and
// STARTF_USESTDHANDLES are not supported (ERROR_NOT_SUPPORTED).
#pragma once

#include "win/types.h"

typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;

#define STARTF_USESTDHANDLES 0x00000100

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts the program of lpCommandLine (or lpApplicationName, with lpCommandLine as its arguments).
// Both handles are signalled when the child has ended; close them with CloseHandle. A program that
// cannot be run fails with ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED or the like.
BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);

// STILL_ACTIVE while the child runs; then its exit status, 128 + the signal number for a child
// ended by a signal, or the code given to TerminateProcess.
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

// Kills the child (SIGKILL); its exit code becomes uExitCode. A child that has already ended
// fails with ERROR_ACCESS_DENIED.
BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
