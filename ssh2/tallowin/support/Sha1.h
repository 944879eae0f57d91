// SHA-1 (FIPS 180-1) on a caller-owned context: Init, any number of Update calls, Final.
#pragma once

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
    void Compress(const unsigned char* block);

    std::uint32_t m_h[5];
    unsigned char m_block[BlockSize];
    std::uint32_t m_buffered;   // bytes waiting in m_block, always below BlockSize
    std::uint64_t m_total;      // bytes hashed so far
};
