// A user's key pair for "publickey": the algorithm ("ssh-rsa" or "ssh-dss"), the public key blob
// and the private key as a PKCS #8 encoding, released only through OpenPrivateKey.
#pragma once

#include <cryptopp/secblock.h>

#include <string>

namespace SSH {

class UserKeypair {
public:
    // Takes an RSA or DSA private key (PKCS #8) and derives the public key blob from it; a key
    // the crypto library cannot decode raises its exception.
    UserKeypair(const std::string& algorithm, const CryptoPP::SecByteBlock& privateKey);
    virtual ~UserKeypair() = default;

    const std::string& Algorithm() const { return m_algorithm; }
    const CryptoPP::SecByteBlock& PublicBlob() const { return m_publicBlob; }
    // The private key; false when it cannot be opened now (a passphrase missing or wrong).
    // A crypto library exception when the opened key does not decode.
    virtual bool OpenPrivateKey(CryptoPP::SecByteBlock& privateKey) const;
    // Whether a passphrase was given for the private key.
    virtual bool HasPassphrase() const { return false; }

protected:
    // A key pair whose private key a derived class supplies through OpenPrivateKey.
    UserKeypair(const std::string& algorithm, const CryptoPP::SecByteBlock& publicBlob, bool /*publicOnly*/)
        : m_algorithm(algorithm), m_publicBlob(publicBlob)
    {
    }

private:
    std::string m_algorithm;
    CryptoPP::SecByteBlock m_publicBlob;
    CryptoPP::SecByteBlock m_privateKey;
};

} // namespace SSH
