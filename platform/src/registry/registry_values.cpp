// RegQueryValueEx, RegSetValueEx and RegDeleteValue.
#include <windows.h>

#include "registry/registry_data.h"
#include "registry/registry_keys.h"

#include "kernel/codepage_registry.h"

namespace platform::registry {
namespace {

// Reads, writes and deletes the values of an open key. Each entry point converts the value name to
// UTF-8 and, for reads and writes, tags the call with the A or W character form. The helpers
// resolve the handle with the right the operation needs, then call the store; data are converted
// on the way in and out, because text is stored in one form for both kinds of caller. The limit
// below applies when a value is set.
constexpr std::size_t kMaxValueNameLength = 16383;

LONG CheckValueName(const std::string& name)
{
    // Counts UTF-16 units, not UTF-8 bytes: a name of 16383 accented letters of two bytes each is
    // still accepted, and one unit more is refused.
    return Utf8ToWide(name).size() > kMaxValueNameLength ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

LONG Query(CharForm form, HKEY key, const std::string& name, LPDWORD reserved, LPDWORD type, LPBYTE data,
           LPDWORD size)
{
    // Data without a size is refused because the room behind the pointer would be unknown. A size
    // without data is let through to CopyValueOut.
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    KeyId id = 0;
    StoredValue value;
    LONG code = ResolveKey(key, KEY_QUERY_VALUE, id);
    if (code == ERROR_SUCCESS)
        code = ReadValue(id, name, value);
    if (code != ERROR_SUCCESS)
        return code;
    return CopyValueOut(value.type, CallerData(form, value.type, value.data), type, data, size);
}

LONG Set(CharForm form, HKEY key, const std::string& name, DWORD type, const BYTE* data, DWORD size)
{
    // Null data with size 0 is allowed and writes an empty value.
    if (!data && size != 0)
        return ERROR_INVALID_PARAMETER;
    KeyId id = 0;
    LONG code = CheckValueName(name);
    if (code == ERROR_SUCCESS)
        code = ResolveKey(key, KEY_SET_VALUE, id);
    if (code != ERROR_SUCCESS)
        return code;
    // The length is explicit, so zero bytes inside the data are kept.
    const std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);
    return WriteValue(id, name, type, StoredData(form, type, bytes));
}

LONG Delete(HKEY key, const std::string& name)
{
    KeyId id = 0;
    // Deleting asks for the same right as writing; a handle opened only for queries gets
    // ERROR_ACCESS_DENIED.
    const LONG code = ResolveKey(key, KEY_SET_VALUE, id);
    return code == ERROR_SUCCESS ? DeleteValue(id, name) : code;
}

} // namespace
} // namespace platform::registry

using namespace platform::registry;

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData)
{
    return Finish(Query(CharForm::Ansi, hKey, NameArgument(lpValueName), lpReserved, lpType, lpData, lpcbData));
}

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData)
{
    return Finish(Query(CharForm::Wide, hKey, NameArgument(lpValueName), lpReserved, lpType, lpData, lpcbData));
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                              DWORD cbData)
{
    return Finish(Set(CharForm::Ansi, hKey, NameArgument(lpValueName), dwType, lpData, cbData));
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                              DWORD cbData)
{
    return Finish(Set(CharForm::Wide, hKey, NameArgument(lpValueName), dwType, lpData, cbData));
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) { return Finish(Delete(hKey, NameArgument(lpValueName))); }
LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) { return Finish(Delete(hKey, NameArgument(lpValueName))); }
