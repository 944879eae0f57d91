// The request window of a transfer (the READ or WRITE requests in flight, oldest first, with
// their offsets and sizes) and the adaptive block size that follows the replies' round trips.
#pragma once

#include "sftp/PendingRequest.h"

#include <cstdint>
#include <deque>

namespace SFTP {

struct WindowEntry {
    PendingRequest request;
    uint64_t offset = 0;
    uint32_t size = 0;
};

class TransferWindow {
public:
    // Holds at most extraRequests + 1 requests.
    explicit TransferWindow(uint8_t extraRequests) : m_extra(extraRequests) {}

    bool HasRoom() const { return m_entries.size() <= m_extra; }
    bool Empty() const { return m_entries.empty(); }
    size_t Count() const { return m_entries.size(); }
    void Append(const PendingRequest& request, uint64_t offset, uint32_t size)
    {
        m_entries.push_back({request, offset, size});
    }
    WindowEntry& Oldest() { return m_entries.front(); }
    void RemoveOldest() { m_entries.pop_front(); }
    // Drops every request after the oldest; their replies are discarded on arrival.
    void DropAfterOldest() { m_entries.resize(std::min<size_t>(m_entries.size(), 1)); }
    void Clear() { m_entries.clear(); }

private:
    uint8_t m_extra;
    std::deque<WindowEntry> m_entries;
};

// The block size: it starts at the initial size and, from the reply after the window was first
// full, moves half-way towards the size a reply of targetMs would carry, within the bounds.
class BlockSizer {
public:
    BlockSizer(uint32_t initial, uint32_t minimum, uint32_t maximum, uint32_t targetMs, uint8_t extraRequests)
        : m_size(initial), m_min(minimum), m_max(maximum), m_targetMs(targetMs), m_extra(extraRequests)
    {
    }
    uint32_t Size() const { return m_size; }
    // One reply consumed: it waited waitMs for a request of bytes.
    void OnReply(uint32_t waitMs, uint32_t bytes);

private:
    uint32_t m_size;
    uint32_t m_min;
    uint32_t m_max;
    uint32_t m_targetMs;
    uint8_t m_extra;
    uint32_t m_replies = 0;
};

} // namespace SFTP
