// The table of named kernel objects.
#include "kernel/named_objects.h"

#include "kernel/path_map.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

struct NameTable {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<KernelObject>> objects;
};

NameTable& Names()
{
    static NameTable* names = new NameTable; // never destroyed: objects may be closed during exit
    return *names;
}

std::size_t Length(LPCSTR s) { return std::char_traits<char>::length(s); }
std::size_t Length(LPCWSTR s) { return std::char_traits<char16_t>::length(s); }

} // namespace

bool ObjectNameKey(LPCSTR name, std::string& key)
{
    key.clear();
    if (name && Length(name) > MAX_PATH)
        return Fail(ERROR_FILENAME_EXCED_RANGE, false);
    if (name)
        key = name;
    return true;
}

// A lone surrogate is kept as its own code point: the key only has to tell names apart.
bool ObjectNameKey(LPCWSTR name, std::string& key)
{
    key.clear();
    if (!name)
        return true;
    const std::size_t length = Length(name);
    if (length > MAX_PATH)
        return Fail(ERROR_FILENAME_EXCED_RANGE, false);
    return Utf16ToUtf8(std::u16string_view(name, length), key, LoneSurrogates::Keep);
}

std::shared_ptr<KernelObject> FindOrCreateNamed(const std::string& key, bool& existed,
                                                const std::function<std::shared_ptr<KernelObject>()>& make)
{
    auto& names = Names();
    std::lock_guard guard(names.lock);
    if (auto found = names.objects.find(key); found != names.objects.end()) {
        if (auto object = found->second.lock()) {
            existed = true;
            return object;
        }
    }
    std::erase_if(names.objects, [](const auto& entry) { return entry.second.expired(); });
    existed = false;
    auto object = make();
    names.objects[key] = object;
    return object;
}

} // namespace platform
