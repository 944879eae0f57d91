// Big-endian (most significant byte first) loads and stores of 16-, 32- and 64-bit values on byte
// buffers, and appends of them to a byte container. The caller makes sure a buffer holds the bytes.
#pragma once

#include "codec/ByteAppend.h"

#include <cstdint>

namespace codec {

inline std::uint16_t LoadBigEndian16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

inline std::uint32_t LoadBigEndian32(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

inline std::uint64_t LoadBigEndian64(const unsigned char* p)
{
    return std::uint64_t{LoadBigEndian32(p)} << 32 | LoadBigEndian32(p + 4);
}

inline void StoreBigEndian16(unsigned char* p, std::uint16_t value)
{
    p[0] = static_cast<unsigned char>(value >> 8);
    p[1] = static_cast<unsigned char>(value);
}

inline void StoreBigEndian32(unsigned char* p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

inline void StoreBigEndian64(unsigned char* p, std::uint64_t value)
{
    StoreBigEndian32(p, static_cast<std::uint32_t>(value >> 32));
    StoreBigEndian32(p + 4, static_cast<std::uint32_t>(value));
}

// Appends to a container of bytes (std::string, std::vector<unsigned char>, ...).
template <class Bytes>
void AppendBigEndian16(Bytes& out, std::uint16_t value)
{
    AppendStored<2>(out, StoreBigEndian16, value);
}

template <class Bytes>
void AppendBigEndian32(Bytes& out, std::uint32_t value)
{
    AppendStored<4>(out, StoreBigEndian32, value);
}

} // namespace codec
