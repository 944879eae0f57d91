/*
 * Expands the key into round keys once, in the constructor, and then runs CBC over whole blocks
 * with the AES instructions. The round keys and the chain value stay in the object, so successive
 * ProcessData calls continue one chain and must come in stream order. The key length sets the
 * round count, which selects the template instance that encrypts. The constructor already executes
 * AES instructions without testing for them, so callers check Available() first.
 */
#include "ssh2/sshlib/AesCbcEncryption.h"

#include <cryptopp/cpu.h>
#include <cryptopp/misc.h>
#include <cryptopp/simple.h>

#include <immintrin.h>

#include <cstring>

#define SSH_AES_TARGET __attribute__((target("aes,sse2")))

namespace SSH {

namespace {

// One step of the 128-bit key schedule (FIPS-197 section 5.2): the previous round key with its
// words chained by xor, then the assist word (SubWord(RotWord(w)) xor Rcon, or SubWord(w)) from
// the lane the shuffle picks.
SSH_AES_TARGET __m128i ChainWords(__m128i key, __m128i assist)
{
    // Three shift-and-xor passes build the running xor of the words: a, b, c, d becomes a, a^b,
    // a^b^c, a^b^c^d.
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    return _mm_xor_si128(key, assist);
}

template <int Rcon>
SSH_AES_TARGET __m128i NextKey128(__m128i key)
{
    // Lane 3 of the assist result holds the rotated, substituted last word xor Rcon, and 0xff
    // copies it to all four lanes. Rcon is a template argument because the instruction takes it as
    // an immediate.
    return ChainWords(key, _mm_shuffle_epi32(_mm_aeskeygenassist_si128(key, Rcon), 0xff));
}

SSH_AES_TARGET void ExpandKey128(const CryptoPP::byte* key, __m128i* k)
{
    k[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    k[1] = NextKey128<0x01>(k[0]);
    k[2] = NextKey128<0x02>(k[1]);
    k[3] = NextKey128<0x04>(k[2]);
    k[4] = NextKey128<0x08>(k[3]);
    k[5] = NextKey128<0x10>(k[4]);
    k[6] = NextKey128<0x20>(k[5]);
    k[7] = NextKey128<0x40>(k[6]);
    k[8] = NextKey128<0x80>(k[7]);
    // Doubling 0x80 leaves the byte range; reduced by the AES polynomial, 0x100 xor 0x11b gives
    // 0x1b.
    k[9] = NextKey128<0x1b>(k[8]);
    k[10] = NextKey128<0x36>(k[9]);
}

// The 256-bit schedule alternates a key from RotWord, SubWord and Rcon of the one before with a key
// from SubWord alone.
template <int Rcon>
SSH_AES_TARGET void NextKeys256(__m128i* k)
{
    k[2] = ChainWords(k[0], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k[1], Rcon), 0xff));
    // Needs the k[2] computed just above. 0xaa picks lane 2, the substituted word without rotation
    // or Rcon.
    k[3] = ChainWords(k[1], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k[2], 0), 0xaa));
}

SSH_AES_TARGET void ExpandKey256(const CryptoPP::byte* key, __m128i* k)
{
    k[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    k[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
    NextKeys256<0x01>(k);
    NextKeys256<0x02>(k + 2);
    NextKeys256<0x04>(k + 4);
    NextKeys256<0x08>(k + 6);
    NextKeys256<0x10>(k + 8);
    NextKeys256<0x20>(k + 10);
    // Six pairs fill k[2] to k[13]. A seventh pair would also write k[15], past the 15 round keys
    // the object holds.
    k[14] = ChainWords(k[12], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k[13], 0x40), 0xff));
}

template <unsigned int Rounds>
SSH_AES_TARGET void EncryptChain(const CryptoPP::byte* roundKeys, CryptoPP::byte* chainValue, CryptoPP::byte* out,
                                 const CryptoPP::byte* in, size_t blocks)
{
    __m128i k[Rounds + 1];
    // The aligned loads rely on the alignas(16) of the member arrays.
    for (unsigned int r = 0; r <= Rounds; ++r)
        k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(roundKeys) + r);
    __m128i chain = _mm_load_si128(reinterpret_cast<const __m128i*>(chainValue));
    for (size_t i = 0; i < blocks; ++i) {
        // Each block is read before its output is stored, so out may equal in; an out that starts
        // one block after in would overwrite input not yet read.
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in) + i);
        block = _mm_xor_si128(_mm_xor_si128(block, chain), k[0]);
        for (unsigned int r = 1; r < Rounds; ++r)
            block = _mm_aesenc_si128(block, k[r]);
        chain = _mm_aesenclast_si128(block, k[Rounds]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + i, chain);
    }
    // The last ciphertext block is what the next call chains from.
    _mm_store_si128(reinterpret_cast<__m128i*>(chainValue), chain);
    CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(k), sizeof(k));
}

} // namespace

bool AesCbcEncryption::Available()
{
    return CryptoPP::HasAESNI();
}

AesCbcEncryption::AesCbcEncryption(const CryptoPP::byte* key, size_t keyLength, const CryptoPP::byte* iv)
{
    if (keyLength != 16 && keyLength != 32)
        throw CryptoPP::InvalidKeyLength("AES/CBC", keyLength);
    __m128i* roundKeys = reinterpret_cast<__m128i*>(m_roundKeys);
    if (keyLength == 16)
        ExpandKey128(key, roundKeys);
    else
        ExpandKey256(key, roundKeys);
    m_rounds = keyLength == 16 ? 10 : 14;
    std::memcpy(m_chain, iv, kBlockSize);
}

AesCbcEncryption::~AesCbcEncryption()
{
    CryptoPP::SecureWipeArray(m_roundKeys, sizeof(m_roundKeys));
    CryptoPP::SecureWipeArray(m_chain, sizeof(m_chain));
}

void AesCbcEncryption::ProcessData(CryptoPP::byte* out, const CryptoPP::byte* in, size_t length)
{
    // Checked before anything is encrypted, so a rejected call leaves the chain as it was. Length
    // 0 passes and changes nothing.
    if (length % kBlockSize != 0)
        throw CryptoPP::InvalidArgument("AES/CBC: data is not a whole number of blocks");
    const size_t blocks = length / kBlockSize;
    if (m_rounds == 10)
        EncryptChain<10>(m_roundKeys, m_chain, out, in, blocks);
    else
        EncryptChain<14>(m_roundKeys, m_chain, out, in, blocks);
}

} // namespace SSH
