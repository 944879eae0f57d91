// Registry key handles and the argument forms the Reg functions share.
// A handle of an opened key names the key's row and the access it was opened with; the predefined roots
// are fixed values that name their root row with every access.
#pragma once

#include "registry/registry_store.h"

#include <windows.h>

#include <string>
#include <vector>

namespace platform::registry {

// The key a handle names, when the handle was opened with every right in `needed`: ERROR_INVALID_HANDLE
// for an unknown handle, ERROR_ACCESS_DENIED for missing rights.
LONG ResolveKey(HKEY key, REGSAM needed, KeyId& id);

// A new handle (never null) of the key; CloseKeyHandle ends it (false for unknown handles and the roots).
HKEY NewKeyHandle(KeyId id, REGSAM access);
bool CloseKeyHandle(HKEY key);
// True for the roots and for handles not yet closed.
bool IsKeyHandleOpen(HKEY key);

// A name argument as UTF-8; null is empty.
std::string NameArgument(LPCSTR name);
std::string NameArgument(LPCWSTR name);

// The components of a subkey path (backslash-separated; one trailing backslash is allowed). Empty
// components and components longer than 255 characters: ERROR_BAD_PATHNAME / ERROR_INVALID_PARAMETER.
LONG SplitPath(const std::string& path, std::vector<std::string>& components);

// Sets code as the last error (when it is a failure) and returns it: how every Reg function ends.
LONG Finish(LONG code);

} // namespace platform::registry
