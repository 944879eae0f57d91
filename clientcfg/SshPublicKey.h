// The client's public key object: a key blob and a comment, with the algorithm, size and
// fingerprints parsed from the blob on demand (foundation/PublicKeyBlob.h, read leniently: only the
// fields that give the size). Derived classes (SshKeypair, HostKeyEntry) keep blob and comment
// elsewhere and override the two virtual getters; everything else reads the key through them.
// Parse failures raise CryptoPP::InvalidDataFormat "unsupported public key algorithm" or
// "insufficient data for key blob".
#pragma once

#include "foundation/PublicKeyBlob.h"
#include "foundation/TextClasses.h"

#include <cryptopp/secblock.h>

#include <memory>
#include <string>

// A new information record for the blob, parsed as the client reads keys.
std::unique_ptr<SshPublicKeyInfo> ParsePublicKeyBlob(const CryptoPP::SecByteBlock& blob);

class SshPublicKey {
public:
    SshPublicKey() = default;
    // Copies blob and comment; the cached information is computed afresh.
    SshPublicKey(const SshPublicKey& other);
    SshPublicKey& operator=(const SshPublicKey& other);
    virtual ~SshPublicKey() = default;

    virtual utf8string GetComment() const;
    virtual CryptoPP::SecByteBlock GetBlob() const;

    void SetBlob(const CryptoPP::SecByteBlock& blob) { m_keyBlob = blob; }
    void SetComment(const utf8string& comment) { m_comment = comment; }

    // The information of the current blob, owned by the key and valid until the key changes or is
    // destroyed. It is parsed again only when GetBlob differs from the blob it was computed from; a
    // failed parse raises and keeps the old information.
    const SshPublicKeyInfo* GetInfo() const;
    std::string GetAlgorithm() const { return GetInfo()->algorithm; }
    std::string GetMd5Fingerprint() const { return GetInfo()->md5Fingerprint; }
    std::string GetBubbleBabble() const { return GetInfo()->bubbleBabble; }
    // False when the blob does not parse (CryptoPP::InvalidDataFormat); other errors pass through.
    bool IsValid() const;

private:
    mutable std::unique_ptr<SshPublicKeyInfo> m_info;
    mutable CryptoPP::SecByteBlock m_infoSource;  // the blob m_info was computed from
    CryptoPP::SecByteBlock m_keyBlob;
    utf8string m_comment;
};
