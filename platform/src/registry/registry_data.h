// Value data as the callers see it: the stored bytes, converted for the A forms, copied into a caller's
// buffer with the size rules every Reg function that returns data follows.
#pragma once

#include "registry/registry_store.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace platform::registry {

enum class CharForm { Ansi, Wide };

// The stored form of data written through a form (A: texts from the ANSI code page to UTF-16LE).
std::string StoredData(CharForm form, DWORD type, std::string_view data);
// The data a form reads (A: texts from UTF-16LE to the ANSI code page).
std::string CallerData(CharForm form, DWORD type, std::string_view stored);

// Reports the type and copies the data: with data null only the size is reported; a buffer smaller than the
// data gives ERROR_MORE_DATA with the size needed (buffer untouched); data without a size pointer is
// ERROR_INVALID_PARAMETER.
LONG CopyValueOut(DWORD type, const std::string& data, LPDWORD typeOut, LPBYTE dataOut, LPDWORD sizeInOut);

// Copies a name to a caller buffer of *length characters (A: ANSI code page). On success *length is the
// name's length without the terminator; a name that does not fit is ERROR_MORE_DATA.
LONG CopyNameOut(const std::string& name, LPSTR buffer, LPDWORD length);
LONG CopyNameOut(const std::string& name, LPWSTR buffer, LPDWORD length);

} // namespace platform::registry
