// Eight bytes of text at a time in one 64-bit number (the first byte lowest), for the word scan and the
// keyword hashes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zerrit::chunks {

static_assert(std::endian::native == std::endian::little, "chunks hold their first byte lowest");

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t Load8(const char* at)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

inline void Store8(char* at, std::uint64_t bytes) { std::memcpy(at, &bytes, sizeof bytes); }

// The high bit of every byte at least `c` (1 to 128), for a chunk of bytes below 0x80.
constexpr std::uint64_t AtLeast(std::uint64_t ascii, unsigned c) { return (ascii + (0x80u - c) * kOnes) & kHighBits; }

// The high bit of every byte below `c` (1 to 128).
constexpr std::uint64_t Below(std::uint64_t chunk, unsigned c) { return ~(AtLeast(chunk & ~kHighBits, c) | chunk) & kHighBits; }

// Ones in the first `size` (1 to 8) bytes.
constexpr std::uint64_t FirstBytes(size_t size) { return ~std::uint64_t{0} >> (64 - 8 * size); }

// The chunk with a to z in upper case, for a chunk of bytes below 0x80.
constexpr std::uint64_t UpperCaseAscii(std::uint64_t ascii)
{
    return ascii ^ ((AtLeast(ascii, 'a') & ~AtLeast(ascii, 'z' + 1)) >> 2);
}

// The high bit of every byte that is not A to Z.
constexpr std::uint64_t NotCapitals(std::uint64_t chunk)
{
    return (Below(chunk, 'A') | AtLeast(chunk & ~kHighBits, 'Z' + 1) | chunk) & kHighBits;
}

} // namespace zerrit::chunks
