// SSH public keys as the settings editor shows them: algorithm, size and fingerprints, computed
// from the key blob (foundation/PublicKeyBlob.h).
#pragma once

#include "foundation/PublicKeyBlob.h"

#include <cryptopp/secblock.h>

#include <windows.h>

#include <string>

// The information is computed from the current blob at every request.
class SshPublicKey {
public:
    virtual ~SshPublicKey() = default;

    virtual std::string GetComment() const = 0;  // UTF-8
    virtual CryptoPP::SecByteBlock GetKeyBlob() const = 0;

    SshPublicKeyInfo GetInfo(KeyBlobCheck check = KeyBlobCheck::Lenient) const;
    std::string GetAlgorithm(KeyBlobCheck check = KeyBlobCheck::Lenient) const;
    DWORD GetSizeInBits() const;
    std::string GetMd5Fingerprint() const;
    std::string GetBubbleBabble() const;
};
