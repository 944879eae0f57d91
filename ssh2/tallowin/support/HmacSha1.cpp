/*
 * Computes HMAC-SHA1 and compares tags. The key is first brought to exactly one SHA-1 block, then
 * two padded hashes run, the second over the digest of the first. Stack copies derived from the
 * key are zeroed before return.
 */
#include "ssh2/tallowin/support/HmacSha1.h"

#include "ssh2/tallowin/support/SecureZero.h"

#include <cstring>

namespace {

void HashPadded(const unsigned char (&key)[Sha1::BlockSize], unsigned char padByte, const void* data,
                std::uint32_t length, unsigned char out[Sha1::DigestSize])
{
    unsigned char pad[Sha1::BlockSize];
    for (unsigned i = 0; i < Sha1::BlockSize; ++i)
        pad[i] = key[i] ^ padByte;
    Sha1 sha;
    sha.Init();
    sha.Update(pad, Sha1::BlockSize);
    sha.Update(data, length);
    sha.Final(out);
    SecureZero(pad, sizeof pad);
}

} // namespace

void HmacSha1(const unsigned char* key, std::uint32_t keyLength, const void* data, std::uint32_t dataLength,
              unsigned char mac[Sha1::DigestSize])
{
    unsigned char block[Sha1::BlockSize] = {};
    // A key over 64 bytes is replaced by its 20-byte digest; a shorter one is copied. Either way
    // the rest of block stays zero from its initialiser, as HMAC requires.
    if (keyLength > Sha1::BlockSize) {
        Sha1 sha;
        sha.Init();
        sha.Update(key, keyLength);
        sha.Final(block);
    } else if (keyLength > 0) {
        std::memcpy(block, key, keyLength);
    }
    unsigned char inner[Sha1::DigestSize];
    HashPadded(block, 0x36, data, dataLength, inner);
    HashPadded(block, 0x5C, inner, Sha1::DigestSize, mac);
    SecureZero(block, sizeof block);
    SecureZero(inner, sizeof inner);
}

// Gathers the differences of all bytes instead of stopping at the first, so the running time does
// not tell where two tags differ. A length of 0 gives true.
bool TagsEqual(const unsigned char* a, const unsigned char* b, std::uint32_t length)
{
    unsigned char difference = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
