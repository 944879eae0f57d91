// RegEnumKeyEx and RegEnumValue.
#include <windows.h>

#include "registry/registry_data.h"
#include "registry/registry_keys.h"

namespace platform::registry {
namespace {

// Unit picks the CopyNameOut overload, so one body serves both forms. The first failing step
// decides the code, and the class and time outputs are touched after success only.
template <class Unit>
LONG EnumKey(HKEY key, DWORD index, Unit* name, LPDWORD length, LPDWORD reserved, Unit* className,
             LPDWORD classLength, PFILETIME lastWrite)
{
    if (reserved || !name || !length)
        return ERROR_INVALID_PARAMETER;
    KeyId id = 0;
    std::string found;
    LONG code = ResolveKey(key, KEY_ENUMERATE_SUB_KEYS, id);
    if (code == ERROR_SUCCESS)
        code = SubkeyAt(id, index, found);
    if (code == ERROR_SUCCESS)
        code = CopyNameOut(found, name, length);
    if (code != ERROR_SUCCESS)
        return code;
    // The store has no class names, so an empty one is reported; *classLength > 0 makes sure there
    // is room for its terminator.
    if (className && classLength && *classLength > 0)
        className[0] = 0;
    if (classLength)
        *classLength = 0;
    // No write time is kept, so callers get a zero FILETIME.
    if (lastWrite)
        *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
}

// form must match Unit: Unit sets how the name is converted and form how the data is, as data is a
// byte pointer in both forms.
template <class Unit>
LONG EnumValue(CharForm form, HKEY key, DWORD index, Unit* name, LPDWORD length, LPDWORD reserved, LPDWORD type,
               LPBYTE data, LPDWORD size)
{
    if (reserved || !name || !length || (data && !size))
        return ERROR_INVALID_PARAMETER;
    KeyId id = 0;
    StoredValue value;
    LONG code = ResolveKey(key, KEY_QUERY_VALUE, id);
    if (code == ERROR_SUCCESS)
        code = ValueAt(id, index, value);
    if (code == ERROR_SUCCESS)
        code = CopyNameOut(value.name, name, length);
    if (code != ERROR_SUCCESS)
        return code;
    // The name and *length are already written at this point, so ERROR_MORE_DATA for the data can
    // come with a complete name. The size reported is that of the converted data.
    return CopyValueOut(value.type, CallerData(form, value.type, value.data), type, data, size);
}

} // namespace
} // namespace platform::registry

using namespace platform::registry;

// lpcchName goes in as room and comes out as length: for "Path" at least 5 in and 4 out, so a loop
// must set it again before each call.
LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    return Finish(EnumKey(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime));
}

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    return Finish(EnumKey(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime));
}

LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return Finish(EnumValue(CharForm::Ansi, hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData,
                            lpcbData));
}

LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return Finish(EnumValue(CharForm::Wide, hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData,
                            lpcbData));
}
