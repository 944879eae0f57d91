// Test-only builder of proxy registry records, written field by field from the record layout
// (not through the code under test), with a helper to store one in the test registry.
#pragma once

#include "clientcfg/ProxySettings.h"
#include "clientcfg/ReversiblePassword.h"

#include <string>
#include <vector>

// Appends fields to one string; each call returns the object so that a record can be written as a
// chain in layout order.
class RecordBytes {
public:
    RecordBytes& Byte(unsigned value)
    {
        bytes.push_back(static_cast<char>(value));
        return *this;
    }
    RecordBytes& U32(uint32_t value)
    {
        // The most significant byte goes first: 1080, which is 0x438, becomes 00 00 04 38.
        for (int shift = 24; shift >= 0; shift -= 8)
            Byte((value >> shift) & 0xFF);
        return *this;
    }
    RecordBytes& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        bytes += text;
        return *this;
    }
    // Adds bytes without a length in front, as the tail of a record needs.
    RecordBytes& Raw(const std::string& text)
    {
        bytes += text;
        return *this;
    }

    std::string bytes;
};

// The defaults form a valid, enabled SOCKS5 record, so a test names only what it changes. Tests
// use designated initializers, which C++ accepts only in declaration order, so moving a field
// breaks them.
struct ProxyRecordFields {
    unsigned format = 0;
    unsigned revision = 0;
    bool useProxy = true;
    std::string server = "127.0.0.1";
    uint32_t port = 1080;
    unsigned type = 1;
    std::string user{};
    std::string password{}; // clear text; sealed under the build's proxy password keys
    bool resolveLocally = false;
    // (record type, body) pairs.
    std::vector<std::pair<unsigned, std::string>> bypass{};
    std::string tail{};
};

inline std::string SealedProxyPassword(const std::string& password)
{
    ReversiblePassword sealed;
    sealed.SetPassword(password);
    return std::string(reinterpret_cast<const char*>(sealed.encrypted.begin()), sealed.encrypted.size());
}

inline std::string ProxyRecord(const ProxyRecordFields& f)
{
    RecordBytes r;
    r.Byte(f.format).Byte(f.revision).Byte(f.useProxy).Str(f.server).U32(f.port).Byte(f.type).Str(f.user);
    // No password is written as a zero-length string, not as a sealed empty one.
    r.Str(f.password.empty() ? std::string() : SealedProxyPassword(f.password));
    r.Byte(f.resolveLocally).U32(static_cast<uint32_t>(f.bypass.size()));
    for (const auto& [type, body] : f.bypass)
        r.Byte(type).Str(body);
    return r.Raw(f.tail).bytes;
}

// Five bytes, the address and then the prefix length; host bits are not masked off.
inline std::string Ip4Body(uint32_t address, unsigned prefix)
{
    return RecordBytes().U32(address).Byte(prefix).bytes;
}

// Replaces any earlier record, so a test can store several in turn. It is meant to run while a
// RegistryFileOverride is active.
inline void StoreProxyRecord(const std::string& record)
{
    KvLib::RegKey key(kProxySettingsKeyPath);
    key.Create(KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr);
    KvLib::RegKey::SetBinaryValue(key.Handle(), kProxySettingsValueName, reinterpret_cast<const BYTE*>(record.data()),
                                  static_cast<DWORD>(record.size()), REG_BINARY);
}
