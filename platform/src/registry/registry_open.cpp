// RegOpenKeyEx, RegCreateKeyEx, RegCloseKey and RegDeleteKey.
#include <windows.h>

#include "registry/registry_keys.h"

namespace platform::registry {
namespace {

// Turns registry calls on key handles and subkey paths into store operations on key rows. The A
// and W entry points convert the name to UTF-8, share one helper per operation and end through
// Finish. A helper splits the path, resolves the parent handle to its row and calls the store,
// each step running only if the one before it succeeded. Opening and creating then make a handle
// that carries the requested access; until that succeeds, the caller's result stays null.
LONG OpenKey(HKEY parent, const std::string& subkey, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::string> path;
    KeyId parentId = 0, id = 0;
    LONG code = SplitPath(subkey, path);
    // No right is asked of the parent handle here. An empty path resolves to the parent itself, so
    // the caller gets a second, separately closed handle of the same key.
    if (code == ERROR_SUCCESS)
        code = ResolveKey(parent, 0, parentId);
    if (code == ERROR_SUCCESS)
        code = FindKey(parentId, path, id);
    if (code == ERROR_SUCCESS)
        *result = NewKeyHandle(id, access);
    return code;
}

LONG CreateKey(HKEY parent, const std::string& subkey, REGSAM access, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::string> path;
    KeyId parentId = 0, id = 0;
    bool created = false;
    LONG code = SplitPath(subkey, path);
    // KEY_CREATE_SUB_KEY is needed for a non-empty path even when the key turns out to exist; an
    // empty path can create nothing, so it needs no right.
    if (code == ERROR_SUCCESS)
        code = ResolveKey(parent, path.empty() ? 0 : KEY_CREATE_SUB_KEY, parentId);
    // The qualifier picks the store's function; a plain CreateKey here would find this helper's
    // own name first.
    if (code == ERROR_SUCCESS)
        code = registry::CreateKey(parentId, path, id, created);
    if (code != ERROR_SUCCESS)
        return code;
    *result = NewKeyHandle(id, access);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RemoveKey(HKEY parent, const std::string& subkey)
{
    std::vector<std::string> path;
    KeyId parentId = 0;
    LONG code = SplitPath(subkey, path);
    if (code == ERROR_SUCCESS && path.empty())
        code = ERROR_INVALID_PARAMETER; // a key is deleted through its parent
    if (code == ERROR_SUCCESS)
        code = ResolveKey(parent, 0, parentId);
    return code == ERROR_SUCCESS ? DeleteKey(parentId, path) : code;
}

} // namespace
} // namespace platform::registry

using namespace platform::registry;

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return Finish(OpenKey(hKey, NameArgument(lpSubKey), samDesired, phkResult));
}

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return Finish(OpenKey(hKey, NameArgument(lpSubKey), samDesired, phkResult));
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                               const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    // Unlike RegOpenKeyEx, a null name is refused here instead of being taken as the empty path.
    if (!lpSubKey)
        return Finish(ERROR_INVALID_PARAMETER);
    return Finish(CreateKey(hKey, NameArgument(lpSubKey), samDesired, phkResult, lpdwDisposition));
}

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                               const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!lpSubKey)
        return Finish(ERROR_INVALID_PARAMETER);
    return Finish(CreateKey(hKey, NameArgument(lpSubKey), samDesired, phkResult, lpdwDisposition));
}

LSTATUS WINAPI RegCloseKey(HKEY hKey)
{
    KeyId root = 0;
    // The order matters: ResolveKey also succeeds for an ordinary open handle, so asking it first
    // would return without closing the handle.
    if (CloseKeyHandle(hKey) || ResolveKey(hKey, 0, root) == ERROR_SUCCESS) // closing a root does nothing
        return ERROR_SUCCESS;
    return Finish(ERROR_INVALID_HANDLE);
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    return Finish(RemoveKey(hKey, NameArgument(lpSubKey)));
}

LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    return Finish(RemoveKey(hKey, NameArgument(lpSubKey)));
}
