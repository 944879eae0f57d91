// The Diffie-Hellman half shared by the key-exchange methods over SHA-1: the group (fixed or sent
// by the server in a group exchange), our key pair, both public values, the shared secret and the
// exchange hash over the fields RFC 4253 section 8 and RFC 4419 name. The method handlers add
// their own messages and the server's authentication (a host-key signature or a GSS-API MIC).
#pragma once

#include "ssh2/sshlib/KexHandler.h"

#include <cryptopp/dh.h>
#include <cryptopp/secblock.h>

#include <memory>

namespace SSH {

// What the agreement asks of the server's value f.
enum class ServerValueCheck {
    Range,    // f in 2 .. p-2 (0, 1 and p-1 would fix K whatever our exponent)
    Subgroup, // and, by the agreement's full validation, in the subgroup of order (p-1)/2
};

class DhAgreement {
public:
    // A fixed group: p with generator g, subgroup order (p - 1) / 2.
    void SetGroup(const CryptoPP::Integer& p, const CryptoPP::Integer& g);
    // Drops the group until the server's arrives.
    void AwaitGroup() { m_domain.reset(); }
    bool HasGroup() const { return m_domain != nullptr; }
    // Reads mpint p and mpint g (the message number already read) and takes them when p is a safe
    // prime of a size within the request and g lies in 2 .. p-2; else reason 3.
    void ReceiveGroup(CryptoPP::BufferedTransformation& message, const DhGroupExchangeParams& request,
                      CryptoPP::RandomNumberGenerator& rng);
    // A new key pair in the current group; returns e.
    const CryptoPP::Integer& GenerateKeyPair(CryptoPP::RandomNumberGenerator& rng);
    // Takes the server's f and stores K = f^x mod p in the transport; reason 3 "invalid DH value"
    // for an f that fails the check.
    void Agree(const CryptoPP::Integer& f, Transport& transport, ServerValueCheck check);
    // H over V_C, V_S, I_C, I_S, K_S, the group request and group when the exchange is a group
    // exchange, e, f and K.
    CryptoPP::SecByteBlock ComputeExchangeHash(CryptoPP::HashTransformation& hash, const Transport& transport,
                                               const CryptoPP::SecByteBlock& hostKeyBlob,
                                               const DhGroupExchangeParams& request) const;

private:
    CryptoPP::Integer m_p;
    CryptoPP::Integer m_g;
    std::unique_ptr<CryptoPP::DH> m_domain;
    CryptoPP::SecByteBlock m_privateKey; // zeroed when resized or freed
    CryptoPP::Integer m_e;
    CryptoPP::Integer m_f;
};

} // namespace SSH
