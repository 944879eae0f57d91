// The MAC stage of one direction. Outgoing, it writes the MAC value of each message at its end;
// incoming, it takes the received value first, then the data, and reports at the message end
// whether they matched. Until SetAlgorithm its length is 0 and it swallows its input.
#pragma once

#include "ssh2/sshlib/HmacSha1Key.h"
#include "ssh2/sshlib/VersionInfo.h"

#include <cryptopp/filters.h>
#include <cryptopp/integer.h>
#include <cryptopp/secblock.h>

#include <memory>
#include <string>

namespace SSH {

// A MAC of length 0: updates do nothing and any value verifies.
class NullMac : public CryptoPP::MessageAuthenticationCode {
public:
    void Update(const CryptoPP::byte*, size_t) override {}
    void TruncatedFinal(CryptoPP::byte*, size_t) override {}
    unsigned int DigestSize() const override { return 0; }
    size_t MinKeyLength() const override { return 0; }
    size_t MaxKeyLength() const override { return 0; }
    size_t DefaultKeyLength() const override { return 0; }
    size_t GetValidKeyLength(size_t) const override { return 0; }
    IV_Requirement IVRequirement() const override { return NOT_RESYNCHRONIZABLE; }
    std::string AlgorithmName() const override { return "none"; }

private:
    void UncheckedSetKey(const CryptoPP::byte*, unsigned int, const CryptoPP::NameValuePairs&) override {}
};

// One row of the MAC table: the SSH name, the key length (the short one for servers that key
// HMAC-SHA1 with 16 bytes), and how to build the keyed MAC.
struct MacSpec {
    const char* name;
    size_t keyLength;
    size_t shortKeyLength;
    std::unique_ptr<CryptoPP::MessageAuthenticationCode> (*make)(const CryptoPP::byte* key, size_t keyLength);
};

// The row for the name, or null; "none" has no row.
const MacSpec* FindMacSpec(const std::string& name);

// True for servers that key HMAC-SHA1 with 16 bytes in place of 20.
bool UsesShortHmacSha1Key(const VersionInfo& peerVersion);

class Mac : public CryptoPP::ProxyFilter {
public:
    explicit Mac(CryptoPP::BufferedTransformation* output = nullptr);
    ~Mac() override;

    // Installs the named MAC keyed for the direction; generate makes it produce values,
    // otherwise it verifies them. An unknown name throws CryptoPP::InvalidArgument and keeps the
    // current algorithm.
    void SetAlgorithm(const std::string& name, CryptoPP::HashTransformation& hash,
                      const CryptoPP::Integer& sharedSecret, const CryptoPP::SecByteBlock& exchangeHash,
                      const CryptoPP::SecByteBlock& sessionId, int direction, bool generate,
                      const VersionInfo& peerVersion);

    unsigned int MacLength() const;
    // Whether the last message matched its value (constant-time comparison); true when
    // nothing is verified.
    bool Verified() const;

    // The MAC of one packet without the filter: over the 32-bit sequence number, then the
    // packet's bytes. Sign writes MacLength() bytes; Check compares them with the received value
    // in constant time (true when the length is 0). Neither may run while the filter holds part
    // of a message.
    void Sign(uint32_t sequence, const CryptoPP::byte* packet, size_t length, CryptoPP::byte* value);
    bool Check(uint32_t sequence, const CryptoPP::byte* packet, size_t length, const CryptoPP::byte* value);
    // The key for a MAC computed together with the AES encryption (AesCbcEncryption::EncryptAndSign):
    // set for an outgoing HMAC-SHA1 when the processor has the SHA instructions, else null.
    const HmacSha1Key* Sha1Key() const { return m_sha1Key.get(); }
    // An outgoing MAC keyed alike, to sign ahead with on another thread (Sign only).
    std::unique_ptr<Mac> Fork() const;

private:
    void FirstPut(const CryptoPP::byte*) override {}
    void LastPut(const CryptoPP::byte*, size_t) override;
    void Install(std::unique_ptr<CryptoPP::MessageAuthenticationCode> mac, bool generate);

    std::unique_ptr<CryptoPP::MessageAuthenticationCode> m_mac;
    std::unique_ptr<HmacSha1Key> m_sha1Key;
    // What an outgoing MAC was made of, for Fork; no spec for "none".
    const MacSpec* m_spec = nullptr;
    CryptoPP::SecByteBlock m_key;
    CryptoPP::HashVerificationFilter* m_verifier = nullptr; // owned by the proxy when set
};

} // namespace SSH
