// A user keypair: a public key (SshPublicKey) whose comment and blob live in its keypair record,
// with the private key kept in a secret box under the user's passphrase or, for a keypair without
// one, under EmbeddedKey2, and the passphrase, once known, kept in a secret box under EmbeddedKey1.
// Failures: CryptoPP::InvalidDataFormat for records and keys that do not decode,
// CryptoPP::InvalidArgument for a box that does not open ("incorrect key") and bad requests.
#pragma once

#include "clientcfg/KeypairRecord.h"
#include "clientcfg/SshPublicKey.h"

#include <string>

// The bytes sealed (opened) under EmbeddedKey1.
CryptoPP::SecByteBlock ProtectPassphrase(const CryptoPP::SecByteBlock& passphrase);
CryptoPP::SecByteBlock UnprotectPassphrase(const CryptoPP::SecByteBlock& box);

class SshKeypair : public SshPublicKey, public KeypairRecord {
public:
    SshKeypair() = default;
    SshKeypair(const SshKeypair& other) : SshPublicKey(), KeypairRecord(other) {}
    SshKeypair& operator=(const SshKeypair& other)
    {
        Assign(other);
        return *this;
    }

    utf8string GetComment() const override { return comment; }
    CryptoPP::SecByteBlock GetBlob() const override { return publicKeyBlob; }

    // Copies every record field.
    void Assign(const SshKeypair& other) { KeypairRecord::Assign(other); }

    // Decodes a record and checks it: "invalid public key" when the blob does not parse; for a keypair
    // without passphrase "invalid private key" when the private key does not open under EmbeddedKey2.
    void Decode(const CryptoPP::SecByteBlock& blob);

    // Replaces the key by a DER private key of "ssh-rsa" or "ssh-dss" (PrivateKeyDer.h), sealing it
    // under the passphrase or EmbeddedKey2 and rebuilding the public blob; the time becomes now.
    // Failures: "unrecognized algorithm id", "empty passphrase" (InvalidArgument), the loaders' errors.
    void SetPrivateKey(const std::string& algorithm, const CryptoPP::SecByteBlock& der);
    // decrypt false: the protected private key as stored; true: the DER private key.
    CryptoPP::SecByteBlock GetPrivateKey(bool decrypt) const;
    // Whether the private key opens; the opened bytes are zeroed at once.
    bool CheckPrivateKey() const;

    // For a passphrase-protected keypair and a non-empty text, keeps the text sealed and returns
    // true; otherwise forgets any passphrase and returns false.
    bool SetPassphrase(const utf8string& passphrase);
    CryptoPP::SecByteBlock GetPassphrase() const;
};
