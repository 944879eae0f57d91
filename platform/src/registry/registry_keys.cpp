// Registry key handles: the predefined roots, opened keys with their access, and name arguments.
#include "registry/registry_keys.h"

#include "kernel/codepage_registry.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::registry {
namespace {

// Counted in UTF-16 units of one component, not of the whole path.
constexpr std::size_t kMaxKeyNameLength = 255;

struct Root {
    HKEY handle;
    const char* name;
};

const Root kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"}, {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
};

struct GenericRight {
    REGSAM generic;
    REGSAM specific;
};

const GenericRight kGenericRights[] = {
    {GENERIC_READ, KEY_READ},
    {GENERIC_WRITE, KEY_WRITE},
    {GENERIC_EXECUTE, KEY_EXECUTE},
    {GENERIC_ALL, KEY_ALL_ACCESS},
    {MAXIMUM_ALLOWED, KEY_ALL_ACCESS},
};

// Adds the specific rights and keeps the generic bits, so GENERIC_READ passes a later test for
// KEY_QUERY_VALUE, which KEY_READ contains.
REGSAM SpecificRights(REGSAM access)
{
    for (const auto& right : kGenericRights)
        if (access & right.generic)
            access |= right.specific;
    return access;
}

struct OpenKey {
    KeyId id;
    REGSAM access;
};

// The address of an OpenKey is its handle; the map owns the object, so no two open handles can be
// equal.
struct KeyHandles {
    std::mutex lock;
    std::unordered_map<HKEY, std::unique_ptr<OpenKey>> open;
};

KeyHandles& Handles()
{
    static KeyHandles* handles = new KeyHandles; // never destroyed: keys may be closed during exit
    return *handles;
}

} // namespace

LONG ResolveKey(HKEY key, REGSAM needed, KeyId& id)
{
    // Predefined roots are not in the map and carry no access mask, so needed is not checked for
    // them.
    const auto root = std::find_if(std::begin(kRoots), std::end(kRoots), [&](const Root& r) { return r.handle == key; });
    if (root != std::end(kRoots))
        return RootKey(root->name, id);
    auto& handles = Handles();
    std::lock_guard guard(handles.lock);
    const auto found = handles.open.find(key);
    if (found == handles.open.end())
        return ERROR_INVALID_HANDLE;
    if ((found->second->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    id = found->second->id;
    return ERROR_SUCCESS;
}

HKEY NewKeyHandle(KeyId id, REGSAM access)
{
    auto key = std::make_unique<OpenKey>(OpenKey{id, SpecificRights(access)});
    // Taken before key is moved into the map; the object itself stays where it is, so the address
    // remains valid.
    const HKEY handle = reinterpret_cast<HKEY>(key.get());
    auto& handles = Handles();
    std::lock_guard guard(handles.lock);
    handles.open.emplace(handle, std::move(key));
    return handle;
}

bool CloseKeyHandle(HKEY key)
{
    auto& handles = Handles();
    std::lock_guard guard(handles.lock);
    // False for an unknown or already closed handle, and for a predefined root, since roots are
    // not in the map.
    return handles.open.erase(key) == 1;
}

bool IsKeyHandleOpen(HKEY key)
{
    if (std::any_of(std::begin(kRoots), std::end(kRoots), [&](const Root& r) { return r.handle == key; }))
        return true;
    auto& handles = Handles();
    std::lock_guard guard(handles.lock);
    return handles.open.count(key) == 1;
}

std::string NameArgument(LPCSTR name) { return name ? WideToUtf8(AnsiToWide(name)) : std::string(); }
std::string NameArgument(LPCWSTR name) { return name ? WideToUtf8(name) : std::string(); }

// The path "Software\App" gives two components, an empty path none. An empty component, as from a
// leading or doubled backslash, is an error, but one trailing backslash is accepted: for "A\"
// start becomes 2, the size of the path, and the loop ends. On an error components keeps the parts
// found so far.
LONG SplitPath(const std::string& path, std::vector<std::string>& components)
{
    components.clear();
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end == start)
            return ERROR_BAD_PATHNAME;
        std::string component = path.substr(start, end - start);
        if (Utf8ToWide(component).size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        components.push_back(std::move(component));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

LONG Finish(LONG code)
{
    // Success leaves the thread's last error alone; a failure sets it besides being returned.
    if (code != ERROR_SUCCESS)
        SetLastError(static_cast<DWORD>(code));
    return code;
}

} // namespace platform::registry
