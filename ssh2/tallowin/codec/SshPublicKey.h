// SSH public keys as the settings editor shows them: algorithm, size and fingerprints, computed
// from the key blob (a string algorithm name followed by the key's mpints, as in SSH public-key
// authentication). Only "ssh-rsa" and "ssh-dss" are understood. Parse failures raise
// CryptoPP::InvalidDataFormat: "unsupported public key algorithm", "insufficient data for key
// blob", "unexpected data after key blob".
#pragma once

#include <cryptopp/secblock.h>

#include <windows.h>

#include <string>

struct SshPublicKeyInfo {
    std::string algorithm;
    DWORD sizeInBits = 0;
    std::string md5Fingerprint;  // 16 lower-case hex pairs joined by ":"
    std::string bubbleBabble;    // of the SHA-1 of the blob
};

// How much of a blob is read. Lenient, for keys already stored: the algorithm and the integers
// that give the size (e and n; p). Strict, for keys entering a list: every integer of the key
// (e, n; p, q, g, y) and no byte after them.
enum class KeyBlobCheck { Lenient, Strict };

SshPublicKeyInfo ParseKeyBlob(const CryptoPP::SecByteBlock& blob, KeyBlobCheck check);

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
