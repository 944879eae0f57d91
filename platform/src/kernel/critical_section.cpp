// Critical sections: a recursive pthread mutex kept inside CRITICAL_SECTION.
#include <windows.h>

#include <new>
#include <pthread.h>

namespace {

// Runs the critical-section calls on a pthread mutex built inside the caller's own structure,
// which the two assertions prove large enough and suitably aligned. Initialization must come
// before any other call, deletion comes last, and the structure must not be moved or copied in
// between.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::LockStorage));
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION));

pthread_mutex_t* LockOf(LPCRITICAL_SECTION section)
{
    // The storage is declared as another type; launder yields a valid pointer to the mutex that
    // was constructed in it.
    return std::launder(reinterpret_cast<pthread_mutex_t*>(section->LockStorage));
}

} // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Lets the owning thread enter again; it must then leave as many times as it entered.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (lpCriticalSection->LockStorage) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD)
{
    InitializeCriticalSection(lpCriticalSection);
    // The spin count is ignored.
    return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) { pthread_mutex_lock(LockOf(lpCriticalSection)); }

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return pthread_mutex_trylock(LockOf(lpCriticalSection)) == 0 ? TRUE : FALSE;
}

// Leaving a section the thread does not hold is refused by the recursive mutex and changes nothing.
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_unlock(LockOf(lpCriticalSection));
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_destroy(LockOf(lpCriticalSection));
}
