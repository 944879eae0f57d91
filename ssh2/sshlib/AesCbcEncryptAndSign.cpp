// One outgoing packet encrypted in place and MACed in the same pass. CBC encryption is one chain
// of AES rounds from block to block and SHA-1 one chain of rounds from block to block; each alone
// waits on its own chain's latency. With the rounds of the two alternating in the instruction
// stream the processor runs both chains side by side (put one after the other, the waiting AES
// rounds fill its scheduler and the hash waits behind them). The MAC reads each plaintext block
// before the encryption overwrites it.
#include "ssh2/sshlib/AesCbcEncryption.h"

#include "ssh2/sshlib/HmacSha1Key.h"
#include "ssh2/sshlib/Sha1Rounds.h"

#include "codec/BigEndian.h"

#include <cryptopp/misc.h>

#include <cstring>

#define SSH_AES_SHA1_TARGET __attribute__((target("aes,sha,sse4.1,ssse3")))

namespace SSH {

namespace {

constexpr size_t kShaBlock = 64;
constexpr size_t kAesBlock = 16;
constexpr size_t kSequenceLength = 4;

// One CBC step in place: the block xor the chain, through the rounds, becomes the new chain.
template <unsigned int Rounds>
SSH_AES_SHA1_TARGET inline void EncryptBlock(const __m128i (&k)[Rounds + 1], __m128i& chain, __m128i* block)
{
    __m128i state = _mm_xor_si128(_mm_xor_si128(_mm_loadu_si128(block), chain), k[0]);
    for (unsigned int r = 1; r < Rounds; ++r)
        state = _mm_aesenc_si128(state, k[r]);
    chain = _mm_aesenclast_si128(state, k[Rounds]);
    _mm_storeu_si128(block, chain);
}

// The AES rounds of one block that go with SHA-1 step S of 5.
template <unsigned int Rounds, int S>
SSH_AES_SHA1_TARGET inline void RoundsOfSlice(const __m128i (&k)[Rounds + 1], __m128i& state)
{
    constexpr unsigned int first = 1 + S * (Rounds - 1) / 5;
    constexpr unsigned int last = 1 + (S + 1) * (Rounds - 1) / 5;
    for (unsigned int r = first; r < last; ++r)
        state = _mm_aesenc_si128(state, k[r]);
}

// One CBC block with five SHA-1 steps (20 rounds) of the block being hashed, alternating in the
// instruction stream: both chains then always have instructions waiting to run.
template <unsigned int Rounds, int B>
SSH_AES_SHA1_TARGET inline void InterleavedAesBlock(const __m128i (&k)[Rounds + 1], __m128i& chain, __m128i* block,
                                                    __m128i& abcd, __m128i& e0, __m128i& e1, __m128i (&w)[4])
{
    __m128i state = _mm_xor_si128(_mm_xor_si128(_mm_loadu_si128(block), chain), k[0]);
    Sha1Rounds::Step<5 * B>(abcd, e0, e1, w);
    RoundsOfSlice<Rounds, 0>(k, state);
    Sha1Rounds::Step<5 * B + 1>(abcd, e0, e1, w);
    RoundsOfSlice<Rounds, 1>(k, state);
    Sha1Rounds::Step<5 * B + 2>(abcd, e0, e1, w);
    RoundsOfSlice<Rounds, 2>(k, state);
    Sha1Rounds::Step<5 * B + 3>(abcd, e0, e1, w);
    RoundsOfSlice<Rounds, 3>(k, state);
    Sha1Rounds::Step<5 * B + 4>(abcd, e0, e1, w);
    RoundsOfSlice<Rounds, 4>(k, state);
    chain = _mm_aesenclast_si128(state, k[Rounds]);
    _mm_storeu_si128(block, chain);
}

// Four CBC blocks and one SHA-1 block. The message words are all loaded before the first block is
// stored, so the hash reads the plaintext even where the two overlap.
template <unsigned int Rounds>
SSH_AES_SHA1_TARGET inline void InterleavedBlock(const __m128i (&k)[Rounds + 1], __m128i& chain, __m128i* blocks,
                                                 Sha1Rounds::State& sha, const CryptoPP::byte* message)
{
    __m128i w[4] = {Sha1Rounds::LoadWords(message), Sha1Rounds::LoadWords(message + 16),
                    Sha1Rounds::LoadWords(message + 32), Sha1Rounds::LoadWords(message + 48)};
    __m128i abcd = sha.abcd;
    __m128i e0 = sha.e;
    __m128i e1;
    InterleavedAesBlock<Rounds, 0>(k, chain, blocks, abcd, e0, e1, w);
    InterleavedAesBlock<Rounds, 1>(k, chain, blocks + 1, abcd, e0, e1, w);
    InterleavedAesBlock<Rounds, 2>(k, chain, blocks + 2, abcd, e0, e1, w);
    InterleavedAesBlock<Rounds, 3>(k, chain, blocks + 3, abcd, e0, e1, w);
    sha.e = _mm_sha1nexte_epu32(e0, sha.e);
    sha.abcd = _mm_add_epi32(abcd, sha.abcd);
}

// The MAC's message is the sequence number, then the packet; it is hashed after the inner padded
// key, whose block the bit count includes.
template <unsigned int Rounds>
SSH_AES_SHA1_TARGET void EncryptAndSignChain(const CryptoPP::byte* roundKeys, CryptoPP::byte* chainValue,
                                             const HmacSha1Key& mac, uint32_t sequence, CryptoPP::byte* packet,
                                             size_t length, CryptoPP::byte* value)
{
    __m128i k[Rounds + 1];
    for (unsigned int r = 0; r <= Rounds; ++r)
        k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(roundKeys) + r);
    __m128i chain = _mm_load_si128(reinterpret_cast<const __m128i*>(chainValue));
    __m128i* blocks = reinterpret_cast<__m128i*>(packet);

    Sha1Rounds::State inner = Sha1Rounds::Load(mac.InnerState());
    const size_t message = kSequenceLength + length;
    const size_t shaBlocks = message / kShaBlock;
    alignas(16) CryptoPP::byte first[kShaBlock];
    // SHA-1 block i covers packet bytes 64i - 4 to 64i + 60; the encryption runs one AES block
    // behind it, over packet blocks 4i - 1 to 4i + 2, and so never overwrites bytes not yet hashed.
    if (shaBlocks != 0) {
        codec::StoreBigEndian32(first, sequence);
        std::memcpy(first + kSequenceLength, packet, kShaBlock - kSequenceLength);
        Sha1Rounds::Block(inner, first);
        EncryptBlock<Rounds>(k, chain, blocks);
        EncryptBlock<Rounds>(k, chain, blocks + 1);
        EncryptBlock<Rounds>(k, chain, blocks + 2);
    }
    for (size_t i = 1; i < shaBlocks; ++i)
        InterleavedBlock<Rounds>(k, chain, blocks + 4 * i - 1, inner, packet + i * kShaBlock - kSequenceLength);

    // The rest of the message, padded: the bit count in the last 8 bytes of one or two blocks.
    alignas(16) CryptoPP::byte tail[2 * kShaBlock] = {};
    const size_t rest = message - shaBlocks * kShaBlock;
    if (shaBlocks == 0) {
        codec::StoreBigEndian32(tail, sequence);
        std::memcpy(tail + kSequenceLength, packet, length);
    } else {
        std::memcpy(tail, packet + shaBlocks * kShaBlock - kSequenceLength, rest);
    }
    tail[rest] = 0x80;
    const size_t tailLength = rest + 9 <= kShaBlock ? kShaBlock : 2 * kShaBlock;
    const uint64_t bits = (uint64_t{kShaBlock} + message) * 8;
    codec::StoreBigEndian32(tail + tailLength - 8, static_cast<uint32_t>(bits >> 32));
    codec::StoreBigEndian32(tail + tailLength - 4, static_cast<uint32_t>(bits));
    for (size_t offset = 0; offset < tailLength; offset += kShaBlock)
        Sha1Rounds::Block(inner, tail + offset);
    for (size_t j = shaBlocks == 0 ? 0 : 4 * shaBlocks - 1; j < length / kAesBlock; ++j)
        EncryptBlock<Rounds>(k, chain, blocks + j);

    // The outer hash: the outer padded key's state, then the inner digest in one padded block.
    alignas(16) CryptoPP::byte outerBlock[kShaBlock] = {};
    uint32_t words[5];
    Sha1Rounds::Store(inner, words);
    for (int w = 0; w < 5; ++w)
        codec::StoreBigEndian32(outerBlock + 4 * w, words[w]);
    outerBlock[20] = 0x80;
    codec::StoreBigEndian32(outerBlock + kShaBlock - 4, (kShaBlock + 20) * 8);
    Sha1Rounds::State outer = Sha1Rounds::Load(mac.OuterState());
    Sha1Rounds::Block(outer, outerBlock);
    Sha1Rounds::Store(outer, words);
    CryptoPP::byte digest[20];
    for (int w = 0; w < 5; ++w)
        codec::StoreBigEndian32(digest + 4 * w, words[w]);
    std::memcpy(value, digest, mac.MacLength());

    _mm_store_si128(reinterpret_cast<__m128i*>(chainValue), chain);
    CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(k), sizeof(k));
    CryptoPP::SecureWipeArray(first, sizeof(first));
    CryptoPP::SecureWipeArray(tail, sizeof(tail));
    CryptoPP::SecureWipeArray(outerBlock, sizeof(outerBlock));
    CryptoPP::SecureWipeArray(words, 5);
}

} // namespace

void AesCbcEncryption::EncryptAndSign(const HmacSha1Key& mac, uint32_t sequence, CryptoPP::byte* packet,
                                      size_t length, CryptoPP::byte* value)
{
    if (length % kBlockSize != 0)
        throw CryptoPP::InvalidArgument("AES/CBC: data is not a whole number of blocks");
    if (m_rounds == 10)
        EncryptAndSignChain<10>(m_roundKeys, m_chain, mac, sequence, packet, length, value);
    else
        EncryptAndSignChain<14>(m_roundKeys, m_chain, mac, sequence, packet, length, value);
}

} // namespace SSH
