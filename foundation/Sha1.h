// SHA-1 (FIPS 180-1) on a caller-owned context: Init, any number of Update calls, Final. The hash
// is the crypto library's; the context wipes its state when it goes. Nothing here throws.
#pragma once

#include <cryptopp/sha.h>

#include <cstdint>

class Sha1 {
public:
    static constexpr unsigned DigestSize = 20;
    static constexpr unsigned BlockSize = 64;

    void Init();
    void Update(const void* data, std::uint32_t length);
    // Writes the 20-byte digest; the context must be initialised again before reuse.
    void Final(unsigned char digest[DigestSize]);

private:
    CryptoPP::SHA1 m_hash;
};
