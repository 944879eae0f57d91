// KvLib::RegKey: a registry key named by its full path ("HKEY_CURRENT_USER\SOFTWARE\..."), opened or created
// and closed on destruction, with the binary value read and write and the key listing. Every registry call
// records its result in the object (raising policy: a failure raises KvLib::RegException). Names and paths
// are narrow texts in the ANSI code page; the narrow registry functions are used.
#pragma once

#include "DuDarLib/datavect.h"
#include "foundation/KvLibExceptions.h"
#include "foundation/KvLibResult.h"

#include <windows.h>

#include <string>
#include <vector>

namespace KvLib {

class RegKey : public Win32Result {
public:
    struct Entry {
        std::string name;
        DWORD kind;      // 1 subkey, 2 value
        DWORD valueType; // the value's registry type; 0 for a subkey
    };

    // Splits path at its first backslash into a root name (unknown: null root) and the subkey. No call.
    explicit RegKey(const std::string& path);
    ~RegKey() override;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Both do nothing once the object holds a failure; a failed call keeps the handle held before.
    void Open(REGSAM access);
    void Create(REGSAM access, const SECURITY_ATTRIBUTES* security);

    HKEY Handle() const { return m_handle; }
    HKEY Root() const { return m_root; }
    const std::string& Subkey() const { return m_subkey; }
    DWORD Disposition() const { return m_disposition; }

    // The value's bytes into out; expectedType 0xFFFFFFFF accepts any type, another type fails with
    // ERROR_INVALID_DATATYPE. An empty name is the key's default value.
    static void QueryBinaryValue(HKEY key, const std::string& name, datavect<BYTE>& out, DWORD expectedType);
    static void SetBinaryValue(HKEY key, const std::string& name, const BYTE* data, DWORD size, DWORD type);
    // Subkeys (what bit 0) then values (bit 1), each in the system's index order.
    static void Enumerate(HKEY key, std::vector<Entry>& out, DWORD what);

private:
    // A key object over an open handle with an empty subkey.
    RegKey(HKEY root);
    // Takes the handle a successful open or create gave, closing the one held before; false on failure,
    // which leaves the key as it was.
    bool Adopt(LSTATUS status, HKEY handle);
    // Records the status of a registry call under functionName and raises on failure.
    void Conclude(LSTATUS status, const char16_t* functionName);

    HKEY m_root = nullptr;
    std::string m_subkey;
    bool m_open = false;
    HKEY m_handle = nullptr;
    DWORD m_disposition = 0;
};

} // namespace KvLib
