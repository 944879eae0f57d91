// The keypairs a publickey request is signed with: a copy of the user's SshKeypair that the SSH
// library's authenticator reads as its user key, opening the private key only when it signs.
#pragma once

#include "clientcfg/SshKeypair.h"

#include "ssh2/sshlib/UserKeypair.h"

#include <memory>

class KeypairSigner : public SshKeypair, public SSH::UserKeypair {
public:
    // Any algorithm: the key can be offered; only RSA and DSA keys can sign.
    explicit KeypairSigner(const SshKeypair& keypair);

    // The private key as the library signs with it (PKCS #8); false when it does not open now
    // (the passphrase missing or wrong); the loaders' exception when the opened key does not decode.
    bool OpenPrivateKey(CryptoPP::SecByteBlock& privateKey) const override;
    bool HasPassphrase() const override;

protected:
    // Copies the keypair, then raises CryptoPP::InvalidArgument "incompatible algorithm id" unless
    // its algorithm is algorithmName.
    KeypairSigner(const SshKeypair& keypair, const char* algorithmName);
};

class RsaSigner : public KeypairSigner {
public:
    static const char* AlgorithmName() { return "ssh-rsa"; }
    explicit RsaSigner(const SshKeypair& keypair) : KeypairSigner(keypair, AlgorithmName()) {}
};

class DssSigner : public KeypairSigner {
public:
    static const char* AlgorithmName() { return "ssh-dss"; }
    explicit DssSigner(const SshKeypair& keypair) : KeypairSigner(keypair, AlgorithmName()) {}
};

// The signer for the keypair's algorithm: RsaSigner, DssSigner, else a KeypairSigner that can
// only be offered.
std::shared_ptr<const KeypairSigner> MakeKeypairSigner(const SshKeypair& keypair);
