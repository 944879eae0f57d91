// A byte buffer for secrets: every block it lets go of (on growth, emptying and destruction) is
// overwritten with zeros first.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

class WipedBuffer {
public:
    WipedBuffer() = default;
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;
    ~WipedBuffer() { Wipe(); }

    const BYTE* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }

    void Reserve(std::size_t capacity);
    void Append(const void* data, std::size_t size);
    void AppendByte(BYTE value) { Append(&value, 1); }
    void AppendWord16(WORD value); // big-endian
    // Empties the buffer, zeroing its whole capacity.
    void Wipe();

private:
    std::vector<BYTE> m_bytes;
};
