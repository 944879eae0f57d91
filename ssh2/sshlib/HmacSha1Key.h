// HMAC-SHA1 (RFC 2104) keyed once for the packets of one direction: the hash states after the
// inner and the outer padded key, from which each packet's MAC needs only its own blocks. Used by
// the outgoing packets' encryption on the processor's AES instructions, which computes the MAC in
// the same pass (AesCbcEncryption::EncryptAndSign).
#pragma once

#include <cryptopp/config_int.h>

#include <cstddef>
#include <cstdint>

namespace SSH {

class HmacSha1Key {
public:
    // Whether the processor has the SHA instructions this class needs.
    static bool Available();

    // key of at most 64 bytes; macLength 20, or 12 for the value cut to its first 12 bytes.
    HmacSha1Key(const CryptoPP::byte* key, size_t keyLength, unsigned int macLength);
    HmacSha1Key(const HmacSha1Key&) = delete;
    HmacSha1Key& operator=(const HmacSha1Key&) = delete;
    // Zeroes the states.
    ~HmacSha1Key();

    unsigned int MacLength() const { return m_macLength; }
    const uint32_t* InnerState() const { return m_inner; }
    const uint32_t* OuterState() const { return m_outer; }

private:
    uint32_t m_inner[5];
    uint32_t m_outer[5];
    unsigned int m_macLength;
};

} // namespace SSH
