// KvLib::RegKey over the narrow registry functions.
#include "foundation/KvLibRegKey.h"

#include <algorithm>
#include <cstring>

namespace KvLib {
namespace {

// Splits a path into a root and a subkey, from which Open and Create obtain a handle that Adopt
// stores and the destructor closes. Reading, writing and listing each open a local RegKey with the
// access they need, and it closes its handle on every way out. Registry functions return their
// status directly, and it goes to Conclude. Later steps do not test it again, so they rely on a
// failure leaving there as a RegException.
struct RootName {
    const char* name;
    HKEY key;
};

const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},                 {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

// Passed as the expected type, this turns off the type check in QueryBinaryValue.
constexpr DWORD kAnyType = 0xFFFFFFFF;
constexpr DWORD kNameBufferSize = 262;
constexpr int kMaxReadAttempts = 8; // a value that keeps growing between size and read fails after these

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares whole names without regard to ASCII case. Both ranges have an end, so a mere prefix
// such as "HKEY" does not match; an unknown name gives null.
HKEY RootOf(const std::string& name)
{
    for (const auto& root : kRoots)
        if (std::equal(name.begin(), name.end(), root.name, root.name + std::strlen(root.name),
                       [](char a, char b) { return LowerAscii(a) == LowerAscii(b); }))
            return root.key;
    return nullptr;
}

// A null name addresses the key's default value.
const char* ValueName(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

} // namespace

// Only the first backslash separates: "hkey_users\A\B" gives HKEY_USERS and the subkey "A\B".
// Without one, substr takes the whole text as the root name and the subkey stays empty.
RegKey::RegKey(const std::string& path)
{
    const std::size_t separator = path.find('\\');
    m_root = RootOf(path.substr(0, separator));
    if (separator != std::string::npos)
        m_subkey = path.substr(separator + 1);
}

RegKey::RegKey(HKEY root) : m_root(root) {}

RegKey::~RegKey()
{
    if (m_open) {
        RegCloseKey(m_handle);
        m_open = false;
    }
}

void RegKey::Conclude(LSTATUS status, const char16_t* functionName)
{
    ConcludeWith<RegException>(functionName, static_cast<DWORD>(status));
}

bool RegKey::Adopt(LSTATUS status, HKEY handle)
{
    if (status != ERROR_SUCCESS)
        return false;
    // The earlier handle is closed only once a new one has been obtained, so a failed open or
    // create leaves it in place.
    if (m_open)
        RegCloseKey(m_handle);
    m_handle = handle;
    m_open = true;
    return true;
}

void RegKey::Open(REGSAM access)
{
    if (Failed())
        return;
    HKEY handle = nullptr;
    const LSTATUS status = RegOpenKeyExA(m_root, m_subkey.empty() ? nullptr : m_subkey.c_str(), 0, access, &handle);
    Adopt(status, handle);
    Conclude(status, u"RegOpenKeyExA()");
}

void RegKey::Create(REGSAM access, const SECURITY_ATTRIBUTES* security)
{
    if (Failed())
        return;
    HKEY handle = nullptr;
    DWORD disposition = 0;
    const LSTATUS status = RegCreateKeyExA(m_root, m_subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                           security, &handle, &disposition);
    if (Adopt(status, handle))
        m_disposition = disposition;
    Conclude(status, u"RegCreateKeyExA()");
}

void RegKey::QueryBinaryValue(HKEY key, const std::string& name, datavect<BYTE>& out, DWORD expectedType)
{
    RegKey reader(key);
    reader.Open(KEY_QUERY_VALUE);
    for (int attempt = 0;; ++attempt) {
        DWORD type = 0, size = 0;
        reader.Conclude(RegQueryValueExA(reader.m_handle, ValueName(name), nullptr, &type, nullptr, &size),
                        u"RegQueryValueExA()");
        // The type is checked before anything is allocated or read.
        if (expectedType != kAnyType && type != expectedType)
            reader.Conclude(ERROR_INVALID_DATATYPE, u"RegQueryValueExA()");
        datavect<BYTE> buffer;
        if (buffer.resize(size) != 0) // the size that could not be allocated
            reader.Conclude(ERROR_NOT_ENOUGH_MEMORY, u"RegQueryValueExA()");
        // The value may change between the two calls: a grown value asks again, a shrunk one keeps only
        // the bytes the read reports.
        const LSTATUS status =
            RegQueryValueExA(reader.m_handle, ValueName(name), nullptr, &type, size ? buffer.begin() : nullptr, &size);
        // A value that grows from 10 to 20 bytes after the size query gives ERROR_MORE_DATA, and
        // the next round asks for the size again. On the eighth attempt the same status goes to
        // Conclude as a failure.
        if (status == ERROR_MORE_DATA && attempt + 1 < kMaxReadAttempts)
            continue;
        reader.Conclude(status, u"RegQueryValueExA()");
        buffer.resize(size);
        // The caller's buffer is assigned only here, so a failure in an earlier step leaves it
        // untouched.
        out = buffer;
        return;
    }
}

void RegKey::SetBinaryValue(HKEY key, const std::string& name, const BYTE* data, DWORD size, DWORD type)
{
    RegKey writer(key);
    writer.Open(KEY_SET_VALUE);
    writer.Conclude(RegSetValueExA(writer.m_handle, ValueName(name), 0, type, data, size), u"RegSetValueExA()");
}

void RegKey::Enumerate(HKEY key, std::vector<Entry>& out, DWORD what)
{
    // Bit 1 asks for subkeys and bit 2 for values, so 3 lists both, subkeys first. The same
    // numbers mark the kind of each entry.
    const bool subkeys = what & 1, values = what & 2;
    RegKey lister(key);
    lister.Open((subkeys ? KEY_ENUMERATE_SUB_KEYS : 0) | (values ? KEY_QUERY_VALUE : 0));
    // The list is emptied after the open, so a key that cannot be opened leaves the old entries; a
    // failure further on leaves those listed so far.
    out.clear();
    char name[kNameBufferSize] = {};
    for (DWORD index = 0; subkeys; ++index) {
        // The length is set anew each round because the call replaces it with the length of the
        // name found. It counts the closing zero, so names of up to 260 characters fit.
        DWORD length = kNameBufferSize - 1;
        const LSTATUS status = RegEnumKeyExA(lister.m_handle, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        lister.Conclude(status, u"RegEnumKeyExA()");
        out.push_back({std::string(name), 1, 0});
    }
    for (DWORD index = 0; values; ++index) {
        DWORD length = kNameBufferSize - 1, type = 0;
        const LSTATUS status =
            RegEnumValueA(lister.m_handle, index, name, &length, nullptr, &type, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // A value name too long for the buffer ends the listing as a failure here; it is not cut
        // short.
        lister.Conclude(status, u"RegEnumValueA()");
        out.push_back({std::string(name), 2, type});
    }
}

} // namespace KvLib
