// The C run time's thread calls, on CreateThread and ExitThread.
#include <process.h>
#include <windows.h>

#include <cerrno>
#include <type_traits>

// Passes thread start and exit on to CreateThread and ExitThread. The assertion holds the two
// routine types together, as start_address is handed over without a cast.
static_assert(std::is_same_v<unsigned, DWORD>, "a _beginthreadex routine is a thread start routine");

std::uintptr_t __cdecl _beginthreadex(void* security, unsigned stack_size, unsigned(__stdcall* start_address)(void*),
                                      void* arglist, unsigned initflag, unsigned* thrdaddr)
{
    DWORD threadId = 0;
    HANDLE handle = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stack_size, start_address, arglist,
                                 initflag, &threadId);
    if (!handle) {
        // errno tells only two cases apart: an invalid parameter gives EINVAL, any other failure
        // EAGAIN.
        errno = GetLastError() == ERROR_INVALID_PARAMETER ? EINVAL : EAGAIN;
        return 0;
    }
    if (thrdaddr)
        *thrdaddr = threadId;
    return reinterpret_cast<std::uintptr_t>(handle);
}

void __cdecl _endthreadex(unsigned retval) { ExitThread(retval); }
