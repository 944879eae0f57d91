// Big-endian 32-bit loads and stores on byte buffers.
#pragma once

#include <cstdint>

inline std::uint32_t LoadBigEndian32(const unsigned char* p)
{
    // The casts come before the shifts so that a high first byte cannot reach an int's sign bit;
    // 00 00 01 02 gives 258.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline void StoreBigEndian32(unsigned char* p, std::uint32_t v)
{
    // Each cast keeps just the low 8 bits.
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}
