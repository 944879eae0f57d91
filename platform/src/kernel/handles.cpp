// CloseHandle and DuplicateHandle.
#include "kernel/kernel_object.h"

#include "kernel/fail.h"

// Closes and duplicates handles on top of the handle table. A duplicate is a second slot holding
// the same object, so closing the source leaves the object alive. Pseudo-handles own no slot:
// closing one succeeds without effect, while duplicating one gives a real handle that needs
// closing.
BOOL WINAPI CloseHandle(HANDLE hObject)
{
    using namespace platform;
    if (IsPseudoHandle(hObject))
        return TRUE;
    return RemoveHandle(hObject) ? TRUE : FALSE;
}

namespace {

BOOL EnterDuplicate(std::shared_ptr<platform::KernelObject> object, HANDLE targetProcess, LPHANDLE target,
                    DWORD options)
{
    using namespace platform;
    // A null object means that ResolveHandle found nothing for the source.
    if (!object || !NamesCurrentProcess(targetProcess))
        return Fail(ERROR_INVALID_HANDLE);
    // Without a place for the new handle nothing is inserted, as no one could close it; the call
    // then serves only to close the source.
    if (!target)
        return (options & DUPLICATE_CLOSE_SOURCE) ? TRUE : Fail(ERROR_INVALID_PARAMETER);
    HANDLE duplicate = InsertHandle(std::move(object));
    if (!duplicate)
        return FALSE;
    *target = duplicate;
    return TRUE;
}

} // namespace

BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD, BOOL, DWORD dwOptions)
{
    using namespace platform;
    constexpr DWORD kKnownOptions = DUPLICATE_CLOSE_SOURCE | DUPLICATE_SAME_ACCESS;
    // This refusal and the next return before the closing step, so the source stays open even with
    // DUPLICATE_CLOSE_SOURCE.
    if ((dwOptions & ~kKnownOptions) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!NamesCurrentProcess(hSourceProcessHandle))
        return Fail(ERROR_INVALID_HANDLE);
    // The duplicate is entered before the source closes, so it never reuses the source's value.
    BOOL result = EnterDuplicate(ResolveHandle(hSourceHandle), hTargetProcessHandle, lpTargetHandle, dwOptions);
    if (dwOptions & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(hSourceHandle); // whatever the outcome
    return result;
}
