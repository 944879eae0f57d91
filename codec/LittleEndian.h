// Little-endian (least significant byte first) loads and stores of 16-, 24- and 32-bit values on
// byte buffers, and appends of them to a byte container. The caller makes sure a buffer holds the
// bytes.
#pragma once

#include "codec/ByteAppend.h"

#include <cstdint>

namespace codec {

inline std::uint16_t LoadLittleEndian16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t LoadLittleEndian24(const unsigned char* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

inline std::uint32_t LoadLittleEndian32(const unsigned char* p)
{
    return LoadLittleEndian24(p) | std::uint32_t{p[3]} << 24;
}

inline void StoreLittleEndian16(unsigned char* p, std::uint16_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

// The low 24 bits of value.
inline void StoreLittleEndian24(unsigned char* p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
}

inline void StoreLittleEndian32(unsigned char* p, std::uint32_t value)
{
    StoreLittleEndian24(p, value);
    p[3] = static_cast<unsigned char>(value >> 24);
}

// Appends to a container of bytes (std::string, std::vector<unsigned char>, ...).
template <class Bytes>
void AppendLittleEndian16(Bytes& out, std::uint16_t value)
{
    AppendStored<2>(out, StoreLittleEndian16, value);
}

template <class Bytes>
void AppendLittleEndian32(Bytes& out, std::uint32_t value)
{
    AppendStored<4>(out, StoreLittleEndian32, value);
}

} // namespace codec
