// The network source: received bytes pass through one buffer into the attachment.
#include "cryptopp_network/network.h"

#include <algorithm>
#include <cstring>

namespace CryptoPP {
namespace {

// Large enough for a few packets of a bulk transfer per receive call.
constexpr size_t kBufferSize = 64 * 1024;

} // namespace

NetworkSource::NetworkSource(BufferedTransformation* attachment) : m_buffer(kBufferSize) { Detach(attachment); }

unsigned int NetworkSource::GetMaxWaitObjectCount() const
{
    const BufferedTransformation* attached = AttachedTransformation();
    return GetReceiver().GetMaxWaitObjectCount() + (attached ? attached->GetMaxWaitObjectCount() : 0);
}

void NetworkSource::GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack)
{
    // Held bytes need no wait unless the attachment refused them; in that case only the
    // attachment's own wait objects are added, since receiving more would not help.
    if (m_begin < m_end && !m_outputBlocked)
        container.SetNoWait(CallStack("NetworkSource::GetWaitObjects() - data waiting", &callStack));
    else if (m_begin == m_end)
        AccessReceiver().GetWaitObjects(container, CallStack("NetworkSource::GetWaitObjects() - receiver", &callStack));
    if (BufferedTransformation* attached = AttachedTransformation())
        attached->GetWaitObjects(container, CallStack("NetworkSource::GetWaitObjects() - attachment", &callStack));
}

// Call only when the buffer is used up, as the new bytes overwrite it from the start. False covers
// both the end of the stream and nothing having arrived.
bool NetworkSource::Refill()
{
    m_begin = 0;
    m_end = AccessReceiver().Receive(m_buffer.data(), m_buffer.size());
    return m_end > 0;
}

bool NetworkSource::RefillUnlessDrained(unsigned long maxTime)
{
    // A receive that did not fill the buffer took all that had arrived: a pump that does not wait
    // ends there instead of asking again.
    if (maxTime == 0 && m_drained) {
        // Clearing the flag lets the next call ask the receiver again.
        m_drained = false;
        return false;
    }
    const bool got = Refill();
    // With the 65,536-byte buffer, a receive of 10,000 sets the flag and a full one does not, as
    // more may be waiting.
    m_drained = got && m_end < m_buffer.size();
    return got;
}

// byteCount comes in as the limit and goes out as the number of bytes the attachment took. Returns
// 1 when the attachment blocks, and 0 at the limit, the delimiter, the end of the stream or the
// time-out.
size_t NetworkSource::GeneralPump2(lword& byteCount, bool blockingOutput, unsigned long maxTime, bool checkDelimiter,
                                   byte delimiter)
{
    const lword wanted = byteCount;
    byteCount = 0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    m_drained = false;
    while (byteCount < wanted) {
        if (m_begin == m_end && !RefillUnlessDrained(maxTime)) {
            if (AccessReceiver().EofReceived() || maxTime == 0)
                break;
            unsigned long waited = static_cast<unsigned long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
            if (maxTime != INFINITE_TIME && waited >= maxTime)
                break;
            WaitObjectContainer container;
            AccessReceiver().GetWaitObjects(container, CallStack("NetworkSource::GeneralPump2() - receive", nullptr));
            // Here waited is below maxTime, so the subtraction cannot wrap around.
            container.Wait(maxTime == INFINITE_TIME ? INFINITE_TIME : maxTime - waited);
            continue;
        }
        size_t length = static_cast<size_t>(std::min<lword>(m_end - m_begin, wanted - byteCount));
        bool delimited = false;
        if (checkDelimiter) {
            if (const void* found = std::memchr(m_buffer.data() + m_begin, delimiter, length)) {
                // The delimiter itself is passed on: with m_begin at 10 and a match at 14, the
                // length is 5.
                length = static_cast<const byte*>(found) - (m_buffer.data() + m_begin) + 1;
                delimited = true;
            }
        }
        m_outputBlocked = AttachedTransformation()->ChannelPut2(DEFAULT_CHANNEL, m_buffer.data() + m_begin, length, 0,
                                                                 blockingOutput) != 0;
        // m_begin stays where it is, so the next pump offers the same bytes again, and byteCount
        // leaves them out.
        if (m_outputBlocked)
            return 1;
        m_begin += length;
        byteCount += length;
        if (delimited)
            break;
    }
    return 0;
}

// Data is pumped until a round moves nothing; then the end of the stream, if reached, is passed on
// as one message end. messageCount becomes 1 only in the call that delivers it.
size_t NetworkSource::PumpMessages2(unsigned int& messageCount, bool blocking)
{
    if (messageCount == 0)
        return 0;
    messageCount = 0;
    for (;;) {
        lword byteCount = LWORD_MAX;
        if (size_t blocked = Pump2(byteCount, blocking))
            return blocked;
        if (byteCount == 0)
            break;
    }
    if (!m_messageEndSent && SourceExhausted()) {
        if (size_t blocked = AttachedTransformation()->ChannelPut2(DEFAULT_CHANNEL, nullptr, 0, GetAutoSignalPropagation(), blocking))
            return blocked;
        // Set only after the attachment accepted the message end, so a blocked attempt is repeated
        // by the next call.
        m_messageEndSent = true;
        messageCount = 1;
    }
    return 0;
}

// The receiver may have seen the end while bytes are still buffered, so both conditions are
// needed.
bool NetworkSource::SourceExhausted() const { return m_begin == m_end && GetReceiver().EofReceived(); }

} // namespace CryptoPP
