/*
 * Adapts the block size to measured reply times, leaving it alone for the first m_extra + 1
 * replies.
 */
#include "sftp/TransferWindow.h"

#include <algorithm>

namespace SFTP {

void BlockSizer::OnReply(uint32_t waitMs, uint32_t bytes)
{
    const uint32_t before = m_replies++;
    if (before <= m_extra)
        return;
    m_replies = uint32_t{m_extra} + 1;
    // 32-bit unsigned arithmetic, as the size is a 32-bit quantity.
    const uint32_t target = static_cast<uint32_t>(static_cast<uint32_t>(m_targetMs * bytes) / (uint64_t{waitMs} + 1));
    uint32_t size = m_size;
    // Rounded up so a gap of 1 still closes; size 1000 and target 5000 give 3000.
    if (target > size)
        size += (target - size + 1) / 2;
    else if (target < size)
        size -= (size - target + 1) / 2;
    m_size = std::clamp(size, m_min, std::max(m_min, m_max));
}

} // namespace SFTP
