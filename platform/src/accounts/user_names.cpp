// GetUserName and GetComputerName.
#include <windows.h>

#include "accounts/account_names.h"
#include "kernel/fail.h"

#include <unistd.h>

namespace platform::accounts {
namespace {

// Reports the effective user's name and the computer's name in narrow or wide characters. The
// exported pairs pick the character type, and the templates pass the caller's capacity to
// CopyText, then replace it with a length. Both store the length with terminator when the buffer
// is short, but they differ in the error code and in what success stores.
template <class Unit>
BOOL CurrentUserName(Unit* buffer, LPDWORD size)
{
    if (!size)
        return Fail(ERROR_INVALID_PARAMETER);
    const std::optional<std::string> name = UserName(geteuid());
    if (!name)
        return Fail(ERROR_NONE_MAPPED);
    const DWORD length = CopyText(*name, buffer, *size);
    // Decided before size is overwritten: the name anna fits a capacity of 5, and 5 is stored
    // back.
    const bool fits = buffer && *size > length;
    *size = length + 1; // this call counts the terminator
    return fits ? TRUE : Fail(ERROR_INSUFFICIENT_BUFFER);
}

template <class Unit>
BOOL CurrentComputerName(Unit* buffer, LPDWORD size)
{
    if (!size)
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD length = CopyText(ComputerName(), buffer, *size);
    if (!buffer || *size <= length) {
        *size = length + 1;
        return Fail(ERROR_BUFFER_OVERFLOW);
    }
    *size = length;
    return TRUE;
}

} // namespace
} // namespace platform::accounts

BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) { return platform::accounts::CurrentUserName(lpBuffer, pcbBuffer); }
BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) { return platform::accounts::CurrentUserName(lpBuffer, pcbBuffer); }
BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) { return platform::accounts::CurrentComputerName(lpBuffer, nSize); }
BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) { return platform::accounts::CurrentComputerName(lpBuffer, nSize); }
