// Closing and duplicating handles. Every kernel object (event, mutex, thread, file, ...) is named by a
// handle from one process-wide table; GetCurrentProcess and GetCurrentThread return pseudo-handles.
#pragma once

#include "win/types.h"

#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

// Closes a handle (the object lives on while other handles name it); a pseudo-handle closes as a no-op.
BOOL WINAPI CloseHandle(HANDLE hObject);

// A new handle to the same object. Both process handles must name the current process; access rights
// are not tracked, so every duplicate has the source's access. DUPLICATE_CLOSE_SOURCE closes the source
// handle whatever the outcome.
BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle,
                            DWORD dwOptions);
