/*
 * Keeps the held bytes contiguous by sliding them forward or moving them to a larger block, and
 * wipes a block before letting it go.
 */
#include "ssh2/sshlib/ReusedBuffer.h"

#include <cryptopp/misc.h>

#include <algorithm>
#include <cstring>

namespace SSH {

ReusedBuffer::~ReusedBuffer()
{
    if (m_block)
        CryptoPP::SecureWipeBuffer(m_block.get(), m_capacity);
}

CryptoPP::byte* ReusedBuffer::Extend(std::size_t count)
{
    const std::size_t size = Size();
    if (count > m_capacity - m_end) {
        // With capacity 100, head 60 and end 90, adding 20 overruns the tail but fits beside the
        // 30 held, so those slide to offset 0.
        if (count <= m_capacity - size) {
            std::memmove(m_block.get(), Data(), size);
        } else {
            const std::size_t capacity = std::max(size + count, m_capacity * 2);
            std::unique_ptr<CryptoPP::byte[]> grown(new CryptoPP::byte[capacity]);
            if (size != 0)
                std::memcpy(grown.get(), Data(), size);
            // The whole capacity is wiped, because consumed bytes ahead of the head are still in
            // the block.
            if (m_block)
                CryptoPP::SecureWipeBuffer(m_block.get(), m_capacity);
            m_block = std::move(grown);
            m_capacity = capacity;
        }
        m_head = 0;
        m_end = size;
    }
    CryptoPP::byte* added = m_block.get() + m_end;
    m_end += count;
    return added;
}

void ReusedBuffer::Append(const void* data, std::size_t count)
{
    if (count != 0)
        std::memcpy(Extend(count), data, count);
}

void ReusedBuffer::Consume(std::size_t count)
{
    m_head += count;
    if (m_head == m_end)
        Clear();
}

} // namespace SSH
