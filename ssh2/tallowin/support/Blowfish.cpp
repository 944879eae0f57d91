/*
 * Encrypts and decrypts buffers in place with Blowfish in CBC mode. SetKey must run first, since
 * it fills the subkeys and S-boxes that every block operation reads. SetIv then sets the chaining
 * value, which both CBC directions share and advance, so a message can be continued over several
 * calls, but a new message or a change of direction needs SetIv again.
 */
#include "ssh2/tallowin/support/Blowfish.h"

#include "foundation/AssertionFailed.h"
#include "ssh2/tallowin/support/BigEndian.h"
#include "ssh2/tallowin/support/BlowfishInit.h"

#include <algorithm>

std::uint32_t Blowfish::Feistel(std::uint32_t x) const
{
    // One table look-up per byte of x, highest byte first; the additions wrap modulo 2^32.
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void Blowfish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    std::uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= Feistel(l);
        r ^= m_p[i + 1];
        l ^= Feistel(r);
    }
    // Each pass does two rounds with the halves' roles exchanged instead of swapping them, so the
    // halves cross over here.
    left = r ^ m_p[17];
    right = l ^ m_p[16];
}

void Blowfish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    std::uint32_t l = left, r = right;
    // The same rounds with the subkeys in reverse: 17 down to 2 here, then 0 and 1 below.
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= Feistel(l);
        r ^= m_p[i - 1];
        l ^= Feistel(r);
    }
    left = r ^ m_p[0];
    right = l ^ m_p[1];
}

void Blowfish::SetKey(const unsigned char* key, unsigned keyLength)
{
    ASSERT(keyLength >= 1 && keyLength <= MaxKeySize);
    std::copy(&kBlowfishInitS[0][0], &kBlowfishInitS[0][0] + 4 * 256, &m_s[0][0]);
    unsigned k = 0;
    for (int i = 0; i < 18; ++i) {
        std::uint32_t word = 0;
        // The key repeats to fill all 72 bytes: with 5 key bytes, the second word is made of bytes
        // 4, 0, 1, 2.
        for (int b = 0; b < 4; ++b, k = (k + 1) % keyLength)
            word = (word << 8) | key[k];
        m_p[i] = kBlowfishInitP[i] ^ word;
    }
    // l and r run on from the subkeys into the S-boxes, and each encryption uses the entries
    // already replaced, so this order decides the result.
    std::uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(l, r);
        m_p[i] = l;
        m_p[i + 1] = r;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void Blowfish::SetIv(const unsigned char iv[BlockSize])
{
    m_ivLeft = LoadBigEndian32(iv);
    m_ivRight = LoadBigEndian32(iv + 4);
}

void Blowfish::CbcEncrypt(unsigned char* data, unsigned length)
{
    ASSERT(length % BlockSize == 0);
    for (unsigned char* block = data; block != data + length; block += BlockSize) {
        m_ivLeft ^= LoadBigEndian32(block);
        m_ivRight ^= LoadBigEndian32(block + 4);
        EncryptBlock(m_ivLeft, m_ivRight);
        StoreBigEndian32(block, m_ivLeft);
        StoreBigEndian32(block + 4, m_ivRight);
    }
}

void Blowfish::CbcDecrypt(unsigned char* data, unsigned length)
{
    ASSERT(length % BlockSize == 0);
    for (unsigned char* block = data; block != data + length; block += BlockSize) {
        // The ciphertext is kept before the block is overwritten, because the next block is
        // combined with it.
        const std::uint32_t cipherLeft = LoadBigEndian32(block);
        const std::uint32_t cipherRight = LoadBigEndian32(block + 4);
        std::uint32_t l = cipherLeft, r = cipherRight;
        DecryptBlock(l, r);
        StoreBigEndian32(block, l ^ m_ivLeft);
        StoreBigEndian32(block + 4, r ^ m_ivRight);
        m_ivLeft = cipherLeft;
        m_ivRight = cipherRight;
    }
}
