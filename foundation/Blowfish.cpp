/*
 * Encrypts and decrypts 8-byte Blowfish blocks, singly as two words or chained over a buffer in
 * place. SetKey keys both directions and must come before any of them; SetIv must come before the
 * first CBC call. The CBC methods share m_chain, which carries the last ciphertext block from one
 * call to the next, so a long message can be split over calls. The single-block methods neither
 * read nor change it.
 */
#include "foundation/Blowfish.h"

#include "foundation/AssertionFailed.h"

#include "codec/BigEndian.h"
#include <cryptopp/misc.h>

namespace {

// The key schedule cycles through the key bytes, so a key repeated whole schedules alike; a key
// shorter than the library's minimum is given to it repeated up to that length.
CryptoPP::SecByteBlock ScheduleKey(const unsigned char* key, unsigned keyLength)
{
    const unsigned minimum = CryptoPP::Blowfish::MIN_KEYLENGTH;
    unsigned copies = 1;
    // A zero keyLength would never end this loop; SetKey's check rules it out. With a minimum of
    // 4, a 3-byte key is taken twice and scheduled as 6 bytes.
    while (copies * keyLength < minimum)
        ++copies;
    CryptoPP::SecByteBlock scheduled(copies * keyLength);
    for (unsigned i = 0; i < copies; ++i)
        std::copy(key, key + keyLength, scheduled.begin() + i * keyLength);
    return scheduled;
}

void ProcessWords(const CryptoPP::BlockTransformation& cipher, std::uint32_t& left, std::uint32_t& right)
{
    CryptoPP::byte block[Blowfish::BlockSize];
    codec::StoreBigEndian32(block, left);
    codec::StoreBigEndian32(block + 4, right);
    cipher.ProcessBlock(block);
    left = codec::LoadBigEndian32(block);
    right = codec::LoadBigEndian32(block + 4);
    CryptoPP::SecureWipeBuffer(block, sizeof block);
}

} // namespace

void Blowfish::SetKey(const unsigned char* key, unsigned keyLength)
{
    ASSERT(keyLength >= 1 && keyLength <= MaxKeySize);
    const CryptoPP::SecByteBlock scheduled = ScheduleKey(key, keyLength);
    m_encryption.SetKey(scheduled.data(), scheduled.size());
    m_decryption.SetKey(scheduled.data(), scheduled.size());
}

void Blowfish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    ProcessWords(m_encryption, left, right);
}

void Blowfish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    ProcessWords(m_decryption, left, right);
}

void Blowfish::SetIv(const unsigned char iv[BlockSize]) { std::copy(iv, iv + BlockSize, m_chain.begin()); }

void Blowfish::CbcEncrypt(unsigned char* data, unsigned length)
{
    ASSERT(length % BlockSize == 0);
    // The loop ends only on exact equality, so a length that is not a multiple of 8 would run past
    // the buffer. Length 0 does nothing.
    for (unsigned char* block = data; block != data + length; block += BlockSize) {
        CryptoPP::xorbuf(m_chain.begin(), block, BlockSize);
        m_encryption.ProcessBlock(m_chain.begin());
        // m_chain now holds the ciphertext, which is both the output and the input to the next
        // block's XOR.
        std::copy(m_chain.begin(), m_chain.end(), block);
    }
}

void Blowfish::CbcDecrypt(unsigned char* data, unsigned length)
{
    ASSERT(length % BlockSize == 0);
    CryptoPP::FixedSizeSecBlock<CryptoPP::byte, BlockSize> cipherText;
    for (unsigned char* block = data; block != data + length; block += BlockSize) {
        // Decryption overwrites the block in place, so its ciphertext is saved first to become the
        // next chaining value.
        std::copy(block, block + BlockSize, cipherText.begin());
        m_decryption.ProcessBlock(block);
        CryptoPP::xorbuf(block, m_chain.begin(), BlockSize);
        std::copy(cipherText.begin(), cipherText.end(), m_chain.begin());
    }
}
