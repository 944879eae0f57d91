/*
 * Computes HMAC-SHA-1 tags and compares tags, both through Crypto++.
 */
#include "foundation/HmacSha1.h"

#include <cryptopp/hmac.h>
#include <cryptopp/misc.h>

void HmacSha1(const unsigned char* key, std::uint32_t keyLength, const void* data, std::uint32_t dataLength,
              unsigned char mac[Sha1::DigestSize])
{
    // The keyed state wipes itself when it goes.
    CryptoPP::HMAC<CryptoPP::SHA1> hmac(key, keyLength);
    // Writes the full 20-byte digest, so mac needs that much room.
    hmac.CalculateDigest(mac, static_cast<const CryptoPP::byte*>(data), dataLength);
}

bool TagsEqual(const unsigned char* a, const unsigned char* b, std::uint32_t length)
{
    // Both buffers must hold length bytes.
    return CryptoPP::VerifyBufsEqual(a, b, length);
}
