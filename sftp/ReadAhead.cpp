/*
 * Serves a file in blocks from a buffer whose unread bytes run from m_head to its end. Take itself
 * calls Fill, so a Prefetch before it only moves the read to an earlier moment. Fill does nothing
 * once the end was met or a read has failed.
 */
#include "sftp/ReadAhead.h"

#include <algorithm>

namespace SFTP {

void ReadAhead::Fill(uint32_t size)
{
    const size_t have = Buffered();
    if (have >= size || m_end || m_file.Failed())
        return;
    // Bytes already handed out go first, so that the new ones land right behind the unread ones.
    m_buffer.erase(0, m_head);
    m_head = 0;
    DWORD count = static_cast<DWORD>(size - have);
    m_buffer.resize(have + count);
    m_file.Read(m_buffer.data() + have, count);
    if (m_file.Failed())
        count = 0;
    else if (count == 0)
        m_end = true;
    // Cuts the buffer to what was really read: with 10 bytes unread and 32 asked for, a read of 5
    // leaves 15.
    m_buffer.resize(have + count);
}

void ReadAhead::Prefetch(uint32_t size)
{
    if (Buffered() == 0)
        Fill(size);
}

std::string_view ReadAhead::Peek(uint32_t size) const
{
    if (Buffered() < size && !m_end)
        return {};
    return std::string_view(m_buffer).substr(m_head, size);
}

bool ReadAhead::Take(uint32_t size, std::string& block)
{
    Fill(size);
    if (m_file.Failed())
        return false;
    const size_t count = std::min<size_t>(size, Buffered());
    if (m_head == 0 && count == m_buffer.size()) {
        block.swap(m_buffer); // the whole buffer: handed over without a copy
        m_buffer.clear();
        return true;
    }
    block.assign(m_buffer, m_head, count);
    m_head += count;
    if (m_head == m_buffer.size()) {
        m_buffer.clear();
        m_head = 0;
    }
    return true;
}

} // namespace SFTP
