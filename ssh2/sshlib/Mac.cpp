/*
 * Derives the MAC key of one direction, builds the keyed HMAC from a table row and runs it in two
 * ways: as a filter inside the proxy, or directly on whole packets through Sign and Check. Both
 * ways feed the same MAC object, so a message must be finished in one before the other starts. The
 * filter holds only a reference to that object, which is why each change of algorithm and the
 * destructor replace the filter first and the MAC afterwards.
 */
#include "ssh2/sshlib/Mac.h"

#include "ssh2/sshlib/KeyDerivation.h"

#include "codec/BigEndian.h"

#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>
#include <cryptopp/sha.h>
// md5.h opens the Weak namespace, used by the table below, only if this is defined before it is
// included.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

namespace SSH {

namespace {

constexpr unsigned int kTruncatedLength = 12;
constexpr unsigned int kMaxMacLength = 64; // beyond every MAC of the table

template <typename Hash>
std::unique_ptr<CryptoPP::MessageAuthenticationCode> MakeHmac(const CryptoPP::byte* key, size_t keyLength)
{
    return std::make_unique<CryptoPP::HMAC<Hash>>(key, keyLength);
}

// HMAC whose value is cut to its first 12 bytes.
template <typename Hash>
class TruncatedHmac : public CryptoPP::HMAC<Hash> {
public:
    TruncatedHmac(const CryptoPP::byte* key, size_t keyLength) : CryptoPP::HMAC<Hash>(key, keyLength) {}
    // The Crypto++ filters and MacLength both ask the MAC for its digest size, so this one
    // override makes them write, expect and compare 12 bytes.
    unsigned int DigestSize() const override { return kTruncatedLength; }
    void TruncatedFinal(CryptoPP::byte* digest, size_t size) override
    {
        this->ThrowIfInvalidTruncatedSize(size);
        CryptoPP::HMAC<Hash>::TruncatedFinal(digest, size);
    }
};

template <typename Hash>
std::unique_ptr<CryptoPP::MessageAuthenticationCode> MakeTruncatedHmac(const CryptoPP::byte* key, size_t keyLength)
{
    return std::make_unique<TruncatedHmac<Hash>>(key, keyLength);
}

// The "-96" rows keep the full key length; only the value is cut. The short length differs only
// for SHA-1, so a peer that needs short keys changes nothing for MD5.
const MacSpec kMacs[] = {
    {"hmac-sha1", 20, 16, MakeHmac<CryptoPP::SHA1>},
    {"hmac-sha1-96", 20, 16, MakeTruncatedHmac<CryptoPP::SHA1>},
    {"hmac-md5", 16, 16, MakeHmac<CryptoPP::Weak::MD5>},
    {"hmac-md5-96", 16, 16, MakeTruncatedHmac<CryptoPP::Weak::MD5>},
};

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// Names match exactly, case included. The row lives in a static table, so a Mac may keep the
// pointer.
const MacSpec* FindMacSpec(const std::string& name)
{
    for (const MacSpec& spec : kMacs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

bool UsesShortHmacSha1Key(const VersionInfo& peerVersion)
{
    static constexpr const char* kProducts[] = {"SSH Secure Shell", "F-SECURE SSH"};
    static constexpr const char* kVersionPrefixes[] = {"2.3.0", "2.2.", "2.1.", "2.0."};
    // These match as whole strings because a prefix "2.2" would also take "2.20"; the dotted
    // prefixes above cover versions such as "2.2.1".
    static constexpr const char* kExactVersions[] = {"2.2", "2.1", "2.0"};
    bool product = false;
    for (const char* name : kProducts)
        product = product || StartsWith(peerVersion.comments, name);
    if (!product)
        return false;
    for (const char* prefix : kVersionPrefixes)
        if (StartsWith(peerVersion.softwareVersion, prefix))
            return true;
    for (const char* version : kExactVersions)
        if (peerVersion.softwareVersion == version)
            return true;
    return false;
}

// Without an output a Redirector with no target drops what reaches it, where the default
// attachment of a Crypto++ filter would store it.
Mac::Mac(CryptoPP::BufferedTransformation* output)
    : ProxyFilter(new CryptoPP::MeterFilter(nullptr, false), 0, 0, output ? output : new CryptoPP::Redirector),
      m_mac(std::make_unique<NullMac>())
{
}

// The inner filter refers to the MAC object, so it goes first.
Mac::~Mac()
{
    SetFilter(nullptr);
}

void Mac::SetAlgorithm(const std::string& name, CryptoPP::HashTransformation& hash,
                       const CryptoPP::Integer& sharedSecret, const CryptoPP::SecByteBlock& exchangeHash,
                       const CryptoPP::SecByteBlock& sessionId, int direction, bool generate,
                       const VersionInfo& peerVersion)
{
    if (name == "none") {
        // The old filter goes before the MAC it refers to. The new one passes nothing on, so input
        // is swallowed and no value is written.
        SetFilter(new CryptoPP::MeterFilter(nullptr, false));
        m_verifier = nullptr;
        m_mac = std::make_unique<NullMac>();
        m_sha1Key.reset();
        m_spec = nullptr;
        m_key.CleanNew(0);
        return;
    }
    const MacSpec* spec = FindMacSpec(name);
    if (!spec)
        throw CryptoPP::InvalidArgument("SSH::Mac: unsupported MAC algorithm");

    const size_t keyLength = UsesShortHmacSha1Key(peerVersion) ? spec->shortKeyLength : spec->keyLength;
    const KeyExchangeOutput kex{hash, sharedSecret, exchangeHash, sessionId, direction};
    const CryptoPP::SecByteBlock key = DeriveDirectionKey(kex, KeyLetterMac, keyLength);
    // The steps that can fail on the name or while building the MAC come before Install, so an
    // exception there leaves the current algorithm working. The derived material may be longer
    // than keyLength, for example 32 bytes from a 32-byte digest, and only its first 20 or 16
    // bytes are the key.
    std::unique_ptr<CryptoPP::MessageAuthenticationCode> mac = spec->make(key.data(), keyLength);
    std::unique_ptr<HmacSha1Key> sha1Key;
    const bool sha1 = name == "hmac-sha1" || name == "hmac-sha1-96";
    if (generate && sha1 && HmacSha1Key::Available())
        sha1Key = std::make_unique<HmacSha1Key>(key.data(), keyLength, mac->DigestSize());
    Install(std::move(mac), generate);
    m_sha1Key = std::move(sha1Key);
    m_spec = generate ? spec : nullptr;
    // A verifying MAC keeps no key and no spec, so Fork has nothing to rebuild it from.
    m_key.Assign(key.data(), generate ? keyLength : 0);
}

std::unique_ptr<Mac> Mac::Fork() const
{
    // A new Mac starts with NullMac, so the fork of a verifying or "none" MAC has length 0. The
    // fork gets neither the spec nor the SHA-1 key, so it cannot itself be forked into a signing
    // MAC.
    auto fork = std::make_unique<Mac>();
    if (m_spec)
        fork->Install(m_spec->make(m_key.data(), m_key.size()), true);
    return fork;
}

void Mac::Install(std::unique_ptr<CryptoPP::MessageAuthenticationCode> mac, bool generate)
{
    CryptoPP::HashVerificationFilter* verifier = nullptr;
    CryptoPP::Filter* filter = nullptr;
    if (generate)
        filter = new CryptoPP::HashFilter(*mac, nullptr, false);
    else
        filter = verifier = new CryptoPP::HashVerificationFilter(*mac, nullptr,
                                                                 CryptoPP::HashVerificationFilter::HASH_AT_BEGIN);
    // This deletes the previous filter while its MAC still exists. Moving the pointer afterwards
    // leaves the new MAC at the same address, so the reference the new filter took stays valid.
    SetFilter(filter);
    m_verifier = verifier;
    m_mac = std::move(mac);
}

unsigned int Mac::MacLength() const
{
    return m_mac->DigestSize();
}

bool Mac::Verified() const
{
    return m_verifier ? m_verifier->GetLastResult() : true;
}

// The sequence number goes in as four big-endian bytes, so 3 becomes 00 00 00 03. TruncatedFinal
// also restarts the MAC for the next packet; with length 0 the value buffer is left untouched.
void Mac::Sign(uint32_t sequence, const CryptoPP::byte* packet, size_t length, CryptoPP::byte* value)
{
    const unsigned int macLength = MacLength();
    if (macLength == 0)
        return;
    CryptoPP::byte number[4];
    codec::StoreBigEndian32(number, sequence);
    m_mac->Update(number, sizeof(number));
    m_mac->Update(packet, length);
    m_mac->TruncatedFinal(value, macLength);
}

bool Mac::Check(uint32_t sequence, const CryptoPP::byte* packet, size_t length, const CryptoPP::byte* value)
{
    const unsigned int macLength = MacLength();
    if (macLength == 0)
        return true;
    CryptoPP::byte expected[kMaxMacLength];
    // Sign writes MacLength() bytes into the fixed buffer, so the length is checked before it
    // runs.
    if (macLength > sizeof(expected))
        throw CryptoPP::InvalidArgument("SSH::Mac: MAC value too long");
    Sign(sequence, packet, length, expected);
    return CryptoPP::VerifyBufsEqual(expected, value, macLength);
}

void Mac::LastPut(const CryptoPP::byte*, size_t)
{
    // The proxy calls this at the end of a message. Passing the end on makes a hash filter write
    // its value and a verification filter settle the result that Verified reads.
    m_filter->MessageEnd();
}

} // namespace SSH
