// The tables of DES (FIPS 46-3) and the lookup tables the rounds of TripleDesCbc use, derived from
// them at compile time. Bits are numbered as in the standard: bit 1 is the most significant.
//
// The rounds keep each 32-bit half R in the doubled form Doubled(R): rotl(R, 5) in the low 32 bits,
// rotl(R, 9) in the high 32 bits. Then every 6-bit group of the expansion E(R) sits in bits 0-5 of one
// byte (bytes 0-3: groups 1, 7, 5, 3; bytes 4-7: groups 2, 8, 6, 4), so a round needs no expansion
// and no rotation: the subkey is xored in the same layout, and kSpTables[p][byte p] is the doubled
// form of the S-box and P output of that byte's group. Bits 6 and 7 of each byte are not looked at.
#pragma once

#include <array>
#include <cstdint>

namespace SSH::Des {

inline constexpr int kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7};

inline constexpr int kPermutation[32] = {
    16,  7, 20, 21, 29, 12, 28, 17,
     1, 15, 23, 26,  5, 18, 31, 10,
     2,  8, 24, 14, 32, 27,  3,  9,
    19, 13, 30,  6, 22, 11,  4, 25};

inline constexpr int kPermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4};

inline constexpr int kPermutedChoice2[48] = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32};

inline constexpr int kKeyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S1 to S8, each four rows of sixteen.
inline constexpr uint8_t kSBoxes[8][64] = {
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11},
};

// The expansion group (1 to 8) whose bits byte p of a doubled half holds.
inline constexpr int kGroupOfByte[8] = {1, 7, 5, 3, 2, 8, 6, 4};

constexpr uint32_t RotateLeft(uint32_t x, int n)
{
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

constexpr uint64_t Doubled(uint32_t half)
{
    return uint64_t{RotateLeft(half, 9)} << 32 | RotateLeft(half, 5);
}

constexpr uint32_t Undoubled(uint64_t doubled)
{
    return RotateLeft(static_cast<uint32_t>(doubled), 27);
}

// The P permutation of S-box `group`'s output for the 6-bit input, as a 32-bit word.
constexpr uint32_t SBoxThroughP(int group, unsigned input)
{
    const unsigned row = (input >> 4 & 2) | (input & 1);
    const unsigned column = input >> 1 & 15;
    const uint32_t unpermuted = uint32_t{kSBoxes[group - 1][row * 16 + column]} << (32 - 4 * group);
    uint32_t permuted = 0;
    for (int i = 0; i < 32; ++i)
        if (unpermuted >> (32 - kPermutation[i]) & 1)
            permuted |= uint32_t{1} << (31 - i);
    return permuted;
}

using SpTables = std::array<std::array<uint64_t, 256>, 8>;

constexpr SpTables MakeSpTables()
{
    SpTables tables{};
    for (int p = 0; p < 8; ++p)
        for (unsigned b = 0; b < 256; ++b)
            tables[p][b] = Doubled(SBoxThroughP(kGroupOfByte[p], b & 63));
    return tables;
}

alignas(64) inline constexpr SpTables kSpTables = MakeSpTables();

} // namespace SSH::Des
