// Helpers of the kernel tests: a handle closed at scope end, and the wait results as numbers.
#pragma once

#include <windows.h>

#include <utility>

struct OwnedHandle {
    HANDLE value;
    explicit OwnedHandle(HANDLE h) : value(h) {}
    ~OwnedHandle()
    {
        if (value)
            CloseHandle(value);
    }
    OwnedHandle(OwnedHandle&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    operator HANDLE() const { return value; }
};

inline HANDLE NewEvent(bool manualReset, bool initialState)
{
    return CreateEventA(nullptr, manualReset, initialState, nullptr);
}

inline bool IsSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

constexpr DWORD kWaitTimeout = WAIT_TIMEOUT;
