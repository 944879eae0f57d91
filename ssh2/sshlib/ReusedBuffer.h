// A byte queue in one contiguous block that is reused from packet to packet: bytes are added at the
// end and taken from the front, and the block is only replaced when it is too small. What it holds
// may be secret (payloads before encryption, after decryption), so every block it lets go of, on
// growth and on destruction, is zeroed first; emptying keeps the block, and its bytes until they are
// overwritten.
#pragma once

#include <cryptopp/config_int.h>

#include <cstddef>
#include <memory>

namespace SSH {

class ReusedBuffer {
public:
    ReusedBuffer() = default;
    ReusedBuffer(const ReusedBuffer&) = delete;
    ReusedBuffer& operator=(const ReusedBuffer&) = delete;
    ~ReusedBuffer();

    // The bytes held, from the front; valid until the next call that adds bytes.
    CryptoPP::byte* Data() { return m_block.get() + m_head; }
    const CryptoPP::byte* Data() const { return m_block.get() + m_head; }
    std::size_t Size() const { return m_end - m_head; }
    bool Empty() const { return m_end == m_head; }

    // Adds count bytes at the end and returns them for the caller to fill (their contents are
    // undefined until then).
    CryptoPP::byte* Extend(std::size_t count);
    void Append(const void* data, std::size_t count);
    // Drops count bytes (at most Size()) from the front.
    void Consume(std::size_t count);
    // Keeps the first size bytes (at most Size()).
    void Truncate(std::size_t size) { m_end = m_head + size; }
    void Clear() { m_head = m_end = 0; }

private:
    std::unique_ptr<CryptoPP::byte[]> m_block;
    std::size_t m_capacity = 0;
    std::size_t m_head = 0; // the bytes before it have been consumed
    std::size_t m_end = 0;
};

} // namespace SSH
