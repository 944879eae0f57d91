// Kernel objects and the process-wide handle table.
// A HANDLE names one table slot; the slot holds a shared reference to the object, so an object
// lives while any handle (or any other holder) refers to it. Handle values are multiples of 4,
// never 0 and never INVALID_HANDLE_VALUE or the pseudo-handles (small negative values).
#pragma once

#include <windows.h>

#include <memory>

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual const char* KindName() const = 0;
};

// Enters the object into the table; returns nullptr with ERROR_NOT_ENOUGH_MEMORY if the table is full.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object a handle names (pseudo-handles included), or nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle);

// The object a handle names if it is a T, else nullptr with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> ResolveHandleAs(HANDLE handle)
{
    auto typed = std::dynamic_pointer_cast<T>(ResolveHandle(handle));
    if (!typed)
        SetLastError(ERROR_INVALID_HANDLE);
    return typed;
}

// Empties the slot; false with ERROR_INVALID_HANDLE when the handle names nothing.
bool RemoveHandle(HANDLE handle);

// GetCurrentProcess() and GetCurrentThread(): never in the table, never closed.
bool IsPseudoHandle(HANDLE handle);
// The object a pseudo-handle stands for; nullptr for any other handle.
std::shared_ptr<KernelObject> PseudoHandleObject(HANDLE handle);
// Whether the handle (pseudo or real) names the current process.
bool NamesCurrentProcess(HANDLE handle);

} // namespace platform
