// SHA-1 compression (FIPS 180-4) on the processor's SHA instructions, for code that keeps the
// state in registers across blocks: the ABCD words in one register (A in the top lane) and E in
// the top lane of another. Inline, so that a caller can interleave it with other work.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <utility>

#define SSH_SHA1_TARGET __attribute__((target("sha,sse4.1,ssse3")))

namespace SSH::Sha1Rounds {

struct State {
    __m128i abcd;
    __m128i e;
};

SSH_SHA1_TARGET inline State Load(const uint32_t* words)
{
    return {_mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words)), 0x1B),
            _mm_set_epi32(static_cast<int>(words[4]), 0, 0, 0)};
}

SSH_SHA1_TARGET inline void Store(const State& state, uint32_t* words)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), _mm_shuffle_epi32(state.abcd, 0x1B));
    words[4] = static_cast<uint32_t>(_mm_extract_epi32(state.e, 3));
}

// Sixteen message bytes as four big-endian words, the first in the top lane.
SSH_SHA1_TARGET inline __m128i LoadWords(const void* bytes)
{
    const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    return _mm_shuffle_epi8(_mm_loadu_si128(static_cast<const __m128i*>(bytes)), reverse);
}

// Rounds 4k to 4k + 3, with the message schedule for the words that later steps need.
template <int K>
SSH_SHA1_TARGET inline void Step(__m128i& abcd, __m128i& e0, __m128i& e1, __m128i (&w)[4])
{
    __m128i& current = K % 2 == 0 ? e0 : e1;
    __m128i& next = K % 2 == 0 ? e1 : e0;
    if constexpr (K == 0)
        current = _mm_add_epi32(current, w[0]);
    else
        current = _mm_sha1nexte_epu32(current, w[K % 4]);
    next = abcd;
    if constexpr (K >= 3 && K <= 18)
        w[(K + 1) % 4] = _mm_sha1msg2_epu32(w[(K + 1) % 4], w[K % 4]);
    abcd = _mm_sha1rnds4_epu32(abcd, current, K / 5);
    if constexpr (K >= 1 && K <= 16)
        w[(K + 3) % 4] = _mm_sha1msg1_epu32(w[(K + 3) % 4], w[K % 4]);
    if constexpr (K >= 2 && K <= 17)
        w[(K + 2) % 4] = _mm_xor_si128(w[(K + 2) % 4], w[K % 4]);
}

template <int... K>
SSH_SHA1_TARGET inline void Steps(__m128i& abcd, __m128i& e0, __m128i& e1, __m128i (&w)[4],
                                  std::integer_sequence<int, K...>)
{
    (Step<K>(abcd, e0, e1, w), ...);
}

// One 64-byte block given as its four groups of words (LoadWords).
SSH_SHA1_TARGET inline void Block(State& state, __m128i w0, __m128i w1, __m128i w2, __m128i w3)
{
    __m128i w[4] = {w0, w1, w2, w3};
    __m128i abcd = state.abcd;
    __m128i e0 = state.e;
    __m128i e1;
    Steps(abcd, e0, e1, w, std::make_integer_sequence<int, 20>());
    state.e = _mm_sha1nexte_epu32(e0, state.e);
    state.abcd = _mm_add_epi32(abcd, state.abcd);
}

SSH_SHA1_TARGET inline void Block(State& state, const void* bytes)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    Block(state, LoadWords(p), LoadWords(p + 16), LoadWords(p + 32), LoadWords(p + 48));
}

} // namespace SSH::Sha1Rounds
