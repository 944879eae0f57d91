// The one way a layer function fails: set the last error (never 0) and return the failure value.
#pragma once

#include <windows.h>

namespace platform {

template <class R>
R Fail(DWORD error, R failureValue)
{
    SetLastError(error != ERROR_SUCCESS ? error : static_cast<DWORD>(ERROR_GEN_FAILURE));
    return failureValue;
}

inline BOOL Fail(DWORD error) { return Fail(error, FALSE); }

} // namespace platform
