// A reader of fields from the front of a span of outside bytes. Each take checks its length once,
// against the bytes left and, for a length the bytes themselves give, against the maximum the caller
// names, before it reads anything; the checks cannot overflow. A take that fails returns false,
// clears its output and leaves the reader where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace codec {

// The length field in front of a length-prefixed field.
enum class LengthField { Byte, BigEndian16, BigEndian32, LittleEndian16, LittleEndian32 };

class SpanReader {
public:
    using Bytes = std::span<const unsigned char>;
    // The maximum of a length that only the bytes behind it bound.
    static constexpr std::size_t kNoMaximum = SIZE_MAX;

    explicit SpanReader(Bytes bytes) : m_bytes(bytes) {}
    SpanReader(const unsigned char* data, std::size_t size) : m_bytes(data, size) {}

    std::size_t Offset() const { return m_offset; } // bytes taken so far
    std::size_t Remaining() const { return m_bytes.size() - m_offset; }
    bool AtEnd() const { return Remaining() == 0; }
    // The bytes left, not taken.
    Bytes Rest() const { return m_bytes.subspan(m_offset); }

    [[nodiscard]] bool TakeByte(std::uint8_t& value);
    [[nodiscard]] bool TakeBigEndian16(std::uint16_t& value);
    [[nodiscard]] bool TakeBigEndian32(std::uint32_t& value);
    [[nodiscard]] bool TakeBigEndian64(std::uint64_t& value);
    [[nodiscard]] bool TakeLittleEndian16(std::uint16_t& value);
    [[nodiscard]] bool TakeLittleEndian32(std::uint32_t& value);
    // Exactly count bytes.
    [[nodiscard]] bool TakeBytes(std::size_t count, Bytes& bytes);
    [[nodiscard]] bool Skip(std::size_t count);
    // The bytes before the first stop byte; the stop byte is taken too. False when none follows.
    [[nodiscard]] bool TakeUntil(unsigned char stop, Bytes& bytes);
    // A length field, then that many bytes; false, with the field not taken either, when the length
    // is above maximum or above what follows the field.
    [[nodiscard]] bool TakeLengthPrefixed(LengthField field, std::size_t maximum, Bytes& bytes);
    // Everything left.
    Bytes TakeRest();

private:
    // The next count bytes, or null (nothing taken) when fewer are left.
    const unsigned char* Take(std::size_t count);

    Bytes m_bytes;
    std::size_t m_offset = 0;
};

} // namespace codec
