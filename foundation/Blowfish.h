// Blowfish with CBC chaining over whole 8-byte blocks, blocks read and written as two
// big-endian 32-bit words. The cipher is the crypto library's; the context lives with its caller
// (usually on the stack), is keyed anew for each use, allocates nothing and wipes its key schedule
// and chaining value when it goes. Nothing here throws.
#pragma once

#include <cryptopp/blowfish.h>
#include <cryptopp/secblock.h>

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
    CryptoPP::Blowfish::Encryption m_encryption;
    CryptoPP::Blowfish::Decryption m_decryption;
    CryptoPP::FixedSizeSecBlock<CryptoPP::byte, BlockSize> m_chain;
};
