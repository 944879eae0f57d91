/*
 * Grows, fills and empties a byte vector so that it never reallocates by itself: Append makes room
 * through Reserve, which zeroes the old block before dropping it.
 */
#include "ssh2/sshlib/WipedBuffer.h"

#include "codec/BigEndian.h"

#include <algorithm>
#include <cstring>

namespace {

void ZeroBlock(std::vector<BYTE>& bytes)
{
    // Volatile keeps the compiler from dropping stores to memory that nobody reads again.
    volatile BYTE* p = bytes.data();
    for (std::size_t i = 0; i < bytes.capacity(); ++i)
        p[i] = 0;
}

} // namespace

void WipedBuffer::Reserve(std::size_t capacity)
{
    if (capacity <= m_bytes.capacity())
        return;
    std::vector<BYTE> grown;
    grown.reserve(capacity);
    grown.assign(m_bytes.begin(), m_bytes.end());
    ZeroBlock(m_bytes);
    m_bytes.swap(grown);
}

void WipedBuffer::Append(const void* data, std::size_t size)
{
    // Doubling keeps repeated appends cheap: 16 full bytes plus one reserve 32.
    if (m_bytes.size() + size > m_bytes.capacity())
        Reserve(std::max(m_bytes.size() + size, m_bytes.capacity() * 2));
    const BYTE* bytes = static_cast<const BYTE*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void WipedBuffer::AppendWord16(WORD value)
{
    unsigned char bytes[2];
    codec::StoreBigEndian16(bytes, value);
    Append(bytes, sizeof bytes);
}

void WipedBuffer::Wipe()
{
    ZeroBlock(m_bytes);
    m_bytes.clear();
}
