// The trusted host keys in the registry: one REG_BINARY host-key record per key under the store's
// key, named "HostKey_" and the hex name of its host, port and algorithm, so a lookup reads one value.
#pragma once

#include "clientcfg/HostKeyEntry.h"
#include "foundation/KvLibRegKey.h"
#include "foundation/TextClasses.h"

#include <string>

inline constexpr char HostKeyStorePath[] = "HKEY_CURRENT_USER\\SOFTWARE\\Halvane\\HostKeys";

// The lookup key of a trusted key. Building it parses the entry's blob (SshPublicKey errors).
class HostKeyReference {
public:
    explicit HostKeyReference(const HostKeyEntry& entry);
    virtual ~HostKeyReference() = default;

    // Upper-case hex of: the host in the ANSI code page, lower-cased there and converted back to
    // UTF-8, and a zero byte; the port, big-endian; the algorithm name and a zero byte.
    std::string GetHexName() const;
    // The entry's host lower-cased as Unicode text, to tell hosts apart that share a hex name
    // because the ANSI code page cannot hold them.
    const utf8string& LowerCaseHost() const { return m_lowerCaseHost; }

private:
    cpstring m_host;
    DWORD m_port;
    std::string m_algorithm;
    utf8string m_lowerCaseHost;
};

// The UTF-8 text lower-cased character by character, as the system lower-cases UTF-16.
utf8string LowerCaseUtf8(const utf8string& text);

class HostKeyStore {
public:
    // Creates or opens the key (rights 0x13); failure raises KvLib::RegException "RegCreateKeyExA()".
    explicit HostKeyStore(const std::string& keyPath);

    static std::string GetValueName(const HostKeyReference& reference);

    // Writes the entry's record, replacing a value of the same name (KvLib::RegException on failure).
    void Save(const HostKeyEntry& entry);
    // The stored entry for the reference. CryptoPP::InvalidArgument "invalid host key reference" when
    // there is no such value, it does not decode, or its host is another host than the reference's;
    // other registry failures raise KvLib::RegException.
    void Load(HostKeyEntry& out, const HostKeyReference& reference);

private:
    KvLib::RegKey m_key;
};
