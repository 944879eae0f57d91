// SSH public key blobs (RFC 4253 section 6.6: a string algorithm name followed by the key's mpints)
// and their fingerprints, shared by the settings editor and the SFTP client. Only "ssh-rsa" (e, n)
// and "ssh-dss" (p, q, g, y) are understood. Parse failures raise CryptoPP::InvalidDataFormat:
// "unsupported public key algorithm", "insufficient data for key blob", "unexpected data after key
// blob".
#pragma once

#include <cryptopp/secblock.h>

#include <windows.h>

#include <string>

struct SshPublicKeyInfo {
    std::string algorithm;       // "ssh-rsa" or "ssh-dss"
    DWORD sizeInBits = 0;        // bit length of n, or of p
    std::string md5Fingerprint;  // 16 lower-case hex pairs joined by ":"
    std::string bubbleBabble;    // of the SHA-1 of the blob
};

// How much of a blob is read. Lenient, for keys already stored: the algorithm and the integers
// that give the size (e and n; p); later bytes are not looked at. Strict, for keys entering a list:
// every integer of the key (e, n; p, q, g, y) and no byte after them. Both fingerprints cover the
// whole blob either way.
enum class KeyBlobCheck { Lenient, Strict };

SshPublicKeyInfo ParseKeyBlob(const CryptoPP::SecByteBlock& blob, KeyBlobCheck check);

// The MD5 digest of the bytes as 16 lower-case hex pairs joined by ":" (47 characters).
std::string Md5Fingerprint(const CryptoPP::SecByteBlock& bytes);
// The Bubble Babble text of the SHA-1 digest of the bytes (65 characters).
std::string BubbleBabbleFingerprint(const CryptoPP::SecByteBlock& bytes);
