// Eight bytes of text at a time in one 64-bit number (the first byte lowest), for the word scan.
#pragma once

#include <bit>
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

// The high bit of every byte at least `c` (1 to 128), for a chunk of bytes below 0x80.
constexpr std::uint64_t AtLeast(std::uint64_t ascii, unsigned c) { return (ascii + (0x80u - c) * kOnes) & kHighBits; }

// The high bit of every byte below `c` (1 to 128).
constexpr std::uint64_t Below(std::uint64_t chunk, unsigned c) { return ~(AtLeast(chunk & ~kHighBits, c) | chunk) & kHighBits; }

} // namespace zerrit::chunks
