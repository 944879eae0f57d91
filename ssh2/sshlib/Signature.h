// Host-key signatures over an exchange hash (RFC 4253 section 6.6).
#pragma once

#include <cryptopp/dsa.h>
#include <cryptopp/rsa.h>

#include <string>

namespace SSH {

// True when signature is a valid "ssh-dss" or "ssh-rsa" signature of data under the public-key
// blob. Never throws: malformed or truncated blobs, unknown algorithms and key numbers above
// 16384 bits give false. An "ssh-dss" signature may also be the raw r and s without framing.
bool VerifySignature(const CryptoPP::byte* keyBlob, size_t keyLength, const CryptoPP::byte* data,
                     size_t dataLength, const CryptoPP::byte* signature, size_t signatureLength);

// A server's host-key signer; either key may be null; not owned.
class Signer {
public:
    Signer(const CryptoPP::DSA::PrivateKey* dsaKey, const CryptoPP::RSA::PrivateKey* rsaKey);

    // "ssh-dss" when the DSA key is set, else "ssh-rsa" when the RSA key is set, else empty.
    std::string AlgorithmName() const;

private:
    const CryptoPP::DSA::PrivateKey* m_dsaKey;
    const CryptoPP::RSA::PrivateKey* m_rsaKey;
};

} // namespace SSH
