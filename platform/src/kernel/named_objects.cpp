// The table of named kernel objects.
#include "kernel/named_objects.h"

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

void AppendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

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
    std::size_t length = Length(name);
    if (length > MAX_PATH)
        return Fail(ERROR_FILENAME_EXCED_RANGE, false);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = name[i];
        if (IsHighSurrogate(name[i]) && i + 1 < length && IsLowSurrogate(name[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(c, key);
    }
    return true;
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
