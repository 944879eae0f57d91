// The secret box: the client's format for protected secrets (private keys, passphrases held in
// memory, passwords stored in profiles). With k = SHA-256(K) as both cipher and MAC key:
//
//   offset      size        field
//   0           n + L       C: AES-256-CFB (128-bit feedback, key k, IV) of prefix then plaintext
//   n + L       8           salt, random
//   n + L + 8   20          T = HMAC-SHA1(k, C || salt)
//
// The prefix holds n = 18 - (L mod 15) random bytes (4..18), its first byte's low nibble n - 3 and its
// high nibble the random byte's two nibbles XORed; IV = SHA-256(salt)[0..15] XOR SHA-256(salt)[16..31].
// A box is 46 + 15 * floor(L / 15) bytes long.
#pragma once

#include <cryptopp/cryptlib.h>
#include <cryptopp/algparam.h>
#include <cryptopp/secblock.h>

inline constexpr std::size_t SecretBoxOverhead = 28; // salt and tag
inline constexpr std::size_t SecretBoxMinimumSize = 46;

// The box of plaintext under key, with fresh random prefix and salt.
CryptoPP::SecByteBlock SealSecret(const CryptoPP::ConstByteArrayParameter& plaintext,
                                  const CryptoPP::ConstByteArrayParameter& key);

// Opens box under key into plaintext; false, with plaintext emptied, when the box is shorter than 46
// bytes, its tag does not match (compared in constant time) or its prefix length runs past the payload.
bool TryOpenSecret(const CryptoPP::ConstByteArrayParameter& box, const CryptoPP::ConstByteArrayParameter& key,
                   CryptoPP::SecByteBlock& plaintext);

// The plaintext of box; a box that does not open raises CryptoPP::InvalidArgument "incorrect key".
CryptoPP::SecByteBlock OpenSecret(const CryptoPP::ConstByteArrayParameter& box,
                                  const CryptoPP::ConstByteArrayParameter& key);
