/*
 * Implements SHA-1 as a stream: Update collects input in a 64-byte block and calls Compress each
 * time it is full, and Final pads through the same path. The five words of m_h carry the state
 * from block to block. Init must come before the first Update, and again after Final, which zeroes
 * the whole context.
 */
#include "ssh2/tallowin/support/Sha1.h"

#include "ssh2/tallowin/support/BigEndian.h"

#include "ssh2/tallowin/support/SecureZero.h"

#include <cstring>

namespace {

// n must lie between 1 and 31; 0 would shift by 32, which is undefined for a 32-bit value.
std::uint32_t Rotl(std::uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

} // namespace

void Sha1::Init()
{
    m_h[0] = 0x67452301;
    m_h[1] = 0xEFCDAB89;
    m_h[2] = 0x98BADCFE;
    m_h[3] = 0x10325476;
    m_h[4] = 0xC3D2E1F0;
    m_buffered = 0;
    m_total = 0;
}

void Sha1::Compress(const unsigned char* block)
{
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = LoadBigEndian32(block + 4 * t);
    // Each further word depends on words up to 16 places back, so the expansion has to run in
    // ascending order.
    for (int t = 16; t < 80; ++t)
        w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    std::uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t next = Rotl(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = next;
    }
    // The old state is added to the result of the rounds, not replaced by it; this feed-forward is
    // part of SHA-1.
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
    m_h[4] += e;
}

void Sha1::Update(const void* data, std::uint32_t length)
{
    const unsigned char* in = static_cast<const unsigned char*>(data);
    m_total += length;
    while (length > 0) {
        // Takes what fits: with 60 bytes waiting and 10 given, 4 complete the block and 6 start
        // the next.
        const std::uint32_t take = length < BlockSize - m_buffered ? length : BlockSize - m_buffered;
        std::memcpy(m_block + m_buffered, in, take);
        m_buffered += take;
        in += take;
        length -= take;
        if (m_buffered == BlockSize) {
            Compress(m_block);
            m_buffered = 0;
        }
    }
}

void Sha1::Final(unsigned char digest[DigestSize])
{
    // Must be taken before padding, because Update adds the padding to m_total as well.
    const std::uint64_t bitCount = m_total * 8;
    static const unsigned char pad[BlockSize] = {0x80};
    // Padding ends 8 bytes short of a block end to leave room for the length. With 3 bytes waiting
    // it is 53 (3 + 53 + 8 = 64); with 60 it is 60 and spills into a second block (128). The
    // largest case, 56 waiting, needs 64, just the size of pad.
    const std::uint32_t padLength = m_buffered < 56 ? 56 - m_buffered : 120 - m_buffered;
    Update(pad, padLength);
    unsigned char lengthBytes[8];
    StoreBigEndian32(lengthBytes, static_cast<std::uint32_t>(bitCount >> 32));
    StoreBigEndian32(lengthBytes + 4, static_cast<std::uint32_t>(bitCount));
    Update(lengthBytes, 8);
    for (int i = 0; i < 5; ++i)
        StoreBigEndian32(digest + 4 * i, m_h[i]);
    SecureZero(this, sizeof *this);
}
