// The registry store: one SQLite database per user holding keys and values.
//
// The file is named by SUITE_REGISTRY_FILE, else $XDG_CONFIG_HOME/suite/registry.sqlite, else
// ~/.config/suite/registry.sqlite. Several processes may use it at once: every change is one transaction,
// writers wait for each other (busy timeout), so no change is lost.
//
// Tables:
//   reg_keys   (id, parent, name, folded, generation, tree_generation)  parent 0 for the roots
//   reg_values (id, key, name, folded, type, data)
// `folded` is the name in upper case, the form names are matched by; ids grow, so ordering by id is
// creation order. `generation` counts changes of the key's own values and subkey list; `tree_generation`
// counts changes of the key or anything below it. Names are UTF-8; data are the stored bytes (text types
// in UTF-16LE).
//
// Every function returns ERROR_SUCCESS or a Windows error code and sets no last error.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

using KeyId = std::int64_t;

struct StoredValue {
    std::string name;
    DWORD type = REG_NONE;
    std::string data; // bytes
};

// The row of a predefined root ("HKEY_CURRENT_USER", ...), made on first use.
LONG RootKey(std::string_view rootName, KeyId& id);
// ERROR_SUCCESS while the key exists, else ERROR_KEY_DELETED.
LONG CheckKey(KeyId id);

// The key at path below parent (path components without backslashes; empty: parent itself).
// Missing: ERROR_FILE_NOT_FOUND.
LONG FindKey(KeyId parent, const std::vector<std::string>& path, KeyId& id);
// As FindKey, creating every missing key; created tells whether the last one was new.
LONG CreateKey(KeyId parent, const std::vector<std::string>& path, KeyId& id, bool& created);
// Removes the key at path below parent; ERROR_ACCESS_DENIED while it has subkeys.
LONG DeleteKey(KeyId parent, const std::vector<std::string>& path);

// Missing value: ERROR_FILE_NOT_FOUND.
LONG ReadValue(KeyId key, std::string_view name, StoredValue& value);
// Creates or replaces the value; a replaced value keeps its place in the enumeration.
LONG WriteValue(KeyId key, std::string_view name, DWORD type, std::string_view data);
LONG DeleteValue(KeyId key, std::string_view name);

// The subkey or value at an index in creation order; ERROR_NO_MORE_ITEMS past the end.
LONG SubkeyAt(KeyId key, DWORD index, std::string& name);
LONG ValueAt(KeyId key, DWORD index, StoredValue& value);

// The change counter of the key (subtree: of the key and everything below it).
LONG Generation(KeyId key, bool subtree, std::int64_t& generation);

} // namespace platform::registry
