// Blowfish with CBC chaining over whole 8-byte blocks, blocks read and written as two
// big-endian 32-bit words. The context lives with its caller (usually on the stack) and is
// keyed anew for each use; nothing is allocated.
#pragma once

#include <cstdint>

class Blowfish {
public:
    static constexpr unsigned BlockSize = 8;
    static constexpr unsigned MaxKeySize = 56;

    // Standard key schedule; keyLength is 1 to MaxKeySize bytes.
    void SetKey(const unsigned char* key, unsigned keyLength);
    // The chaining value for the next CBC call.
    void SetIv(const unsigned char iv[BlockSize]);
    // In place; length is a multiple of BlockSize. The last chaining value stays in the context.
    void CbcEncrypt(unsigned char* data, unsigned length);
    void CbcDecrypt(unsigned char* data, unsigned length);

    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

private:
    std::uint32_t Feistel(std::uint32_t x) const;

    std::uint32_t m_p[18];
    std::uint32_t m_s[4][256];
    std::uint32_t m_ivLeft = 0;
    std::uint32_t m_ivRight = 0;
};
