// FuzzBytes: the fuzz input taken apart front to back by a target that needs a few choices
// (a mode, an algorithm, chunk sizes) besides the bytes for its decoder. Past the end every
// read gives zeros or an empty span, so a target never reads outside the input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_position >= m_size; }
    size_t Remaining() const { return m_size - m_position; }

    uint8_t TakeByte() { return Empty() ? 0 : m_data[m_position++]; }
    // Two bytes, big-endian.
    uint16_t TakeUint16() { return static_cast<uint16_t>(TakeByte() << 8 | TakeByte()); }
    // One of count choices (count > 0), from one byte.
    size_t TakeChoice(size_t count) { return TakeByte() % count; }
    // The next bytes, at most count of them.
    std::string_view Take(size_t count)
    {
        const size_t taken = std::min(count, Remaining());
        const std::string_view bytes(reinterpret_cast<const char*>(m_data + m_position), taken);
        m_position += taken;
        return bytes;
    }
    std::string_view TakeRest() { return Take(Remaining()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The input as text of bytes.
inline std::string_view AsText(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz
