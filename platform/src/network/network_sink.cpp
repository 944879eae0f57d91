// The network sink: a send buffer drained as the connection takes it.
#include "cryptopp_network/network.h"

#include <cryptopp/misc.h>

#include <algorithm>

namespace CryptoPP {
namespace {

// The buffer may hold secrets (proxy credentials): blocks it lets go of are zeroed first, in one
// pass the compiler cannot drop as a dead store.
void Zero(byte* p, size_t n)
{
    SecureWipeBuffer(p, n);
}

// Growth is done by hand because the vector's own reallocation would free the old block without
// zeroing it. With 90 bytes in a capacity of 100, adding 20 reserves max(110, 200) = 200, and the
// final insert then never reallocates.
void AppendWiping(std::vector<byte>& buffer, const byte* data, size_t length)
{
    if (buffer.size() + length > buffer.capacity()) {
        std::vector<byte> grown;
        grown.reserve(std::max(buffer.size() + length, buffer.capacity() * 2));
        grown.assign(buffer.begin(), buffer.end());
        Zero(buffer.data(), buffer.capacity());
        buffer.swap(grown);
    }
    buffer.insert(buffer.end(), data, data + length);
}

} // namespace

NetworkSink::NetworkSink(unsigned int maxBufferSize, unsigned int autoFlushBound)
    : m_maxBufferSize(maxBufferSize), m_autoFlushBound(autoFlushBound)
{
}

NetworkSink::~NetworkSink() { Zero(m_buffer.data(), m_buffer.capacity()); }

unsigned int NetworkSink::GetMaxWaitObjectCount() const
{
    return const_cast<NetworkSink*>(this)->AccessSender().GetMaxWaitObjectCount();
}

void NetworkSink::GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack)
{
    // An idle sink adds nothing to the container, so it cannot end a wait when it has nothing to
    // send.
    if (GetCurrentBufferSize() > 0 || EofPending())
        AccessSender().GetWaitObjects(container, CallStack("NetworkSink::GetWaitObjects() - sender", &callStack));
}

// Zero means the input was taken in full; any other result means blocked, and the caller is
// expected to offer the same input again.
size_t NetworkSink::Put2(const byte* inString, size_t length, int messageEnd, bool blocking)
{
    if (m_eofPending) {
        if (length > 0 || messageEnd)
            throw Exception(Exception::OTHER_ERROR, "NetworkSink: data given after the end of the stream");
        return 0;
    }
    // After a blocked call these leading bytes are already sent or buffered, so the repeated input
    // must not be queued twice.
    const size_t skip = std::min(m_skipBytes, length);
    const byte* fresh = inString + skip;
    size_t freshLength = length - skip;
    // What would be sent at once anyway leaves straight from the caller's bytes while nothing is
    // buffered before them; only the rest is copied.
    if (GetCurrentBufferSize() == 0 && freshLength > 0 && (!blocking || freshLength > m_autoFlushBound)) {
        // Send may take only part; the rest goes into the empty buffer, which keeps the byte
        // order.
        const size_t sent = AccessSender().Send(fresh, freshLength);
        m_speedBytes += sent;
        fresh += sent;
        freshLength -= sent;
    }
    AppendWiping(m_buffer, fresh, freshLength);
    if (!blocking || GetCurrentBufferSize() > m_autoFlushBound)
        TimedFlush(0, 0);
    // A message end has to empty the buffer, while ordinary data may leave up to m_maxBufferSize
    // behind.
    const size_t target = messageEnd ? 0 : m_maxBufferSize;
    if (blocking)
        TimedFlush(INFINITE_TIME, target);
    if (GetCurrentBufferSize() > target) {
        m_skipBytes = length;
        // With 1,200 bytes buffered, a target of 1,000 and a length of 500, this reports 200,
        // though all 500 are marked as taken.
        return std::max<size_t>(1, std::min(length, GetCurrentBufferSize() - target));
    }
    m_skipBytes = 0;
    if (messageEnd) {
        // Set only once the buffer is empty, so the end of the stream follows the last byte.
        m_eofPending = true;
        TimedFlush(blocking ? INFINITE_TIME : 0, 0);
    }
    return 0;
}

bool NetworkSink::IsolatedFlush(bool hardFlush, bool blocking)
{
    TimedFlush(blocking ? INFINITE_TIME : 0, 0);
    // True means still blocked; a soft flush does not report what is left over.
    return hardFlush && (GetCurrentBufferSize() > 0 || EofPending());
}

// The result tells TimedFlush whether progress was made; false makes it wait or give up.
bool NetworkSink::SendSome()
{
    if (GetCurrentBufferSize() == 0) {
        if (!EofPending())
            return false;
        AccessSender().SendEof();
        m_eofSent = true;
        return true;
    }
    size_t sent = AccessSender().Send(m_buffer.data() + m_sent, GetCurrentBufferSize());
    m_sent += sent;
    m_speedBytes += sent;
    Compact();
    return sent > 0;
}

// Unsent bytes move to the front only when more than half the buffer is sent, so each move copies
// fewer bytes than it frees. With 1,000 bytes, 400 sent leaves things alone; 600 sent moves 400
// and zeroes the 600 behind them.
void NetworkSink::Compact()
{
    if (m_sent == m_buffer.size()) {
        Zero(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        m_sent = 0;
    } else if (m_sent > m_buffer.size() / 2) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_sent));
        Zero(m_buffer.data() + m_buffer.size(), m_sent); // the moved-out tail, still within capacity
        m_sent = 0;
    }
}

lword NetworkSink::TimedFlush(unsigned long maxTime, size_t targetSize)
{
    const auto start = Clock::now();
    lword total = 0;
    // A pending end of stream counts as work only for a full flush.
    while (GetCurrentBufferSize() > targetSize || (targetSize == 0 && EofPending())) {
        const size_t before = GetCurrentBufferSize();
        if (SendSome()) {
            total += before - GetCurrentBufferSize();
            continue;
        }
        unsigned long waited = static_cast<unsigned long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        // With maxTime 0 the loop still sends for as long as the sender takes bytes, and stops at
        // the first refusal.
        if (maxTime == 0 || (maxTime != INFINITE_TIME && waited >= maxTime))
            break;
        WaitObjectContainer container;
        AccessSender().GetWaitObjects(container, CallStack("NetworkSink::TimedFlush() - send", nullptr));
        container.Wait(maxTime == INFINITE_TIME ? INFINITE_TIME : maxTime - waited);
    }
    ComputeCurrentSpeed();
    return total;
}

// The speed is renewed only after at least a second: 3,000 bytes in 1.5 seconds give 2,000 per
// second. Until then the previous value stands.
float NetworkSink::ComputeCurrentSpeed()
{
    const double seconds = std::chrono::duration<double>(Clock::now() - m_speedStart).count();
    if (seconds >= 1.0) {
        m_currentSpeed = static_cast<float>(m_speedBytes / seconds);
        m_maxObservedSpeed = std::max(m_maxObservedSpeed, m_currentSpeed);
        m_speedBytes = 0;
        m_speedStart = Clock::now();
    }
    return m_currentSpeed;
}

float NetworkSink::GetMaxObservedSpeed() const
{
    const double seconds = std::chrono::duration<double>(Clock::now() - m_speedStart).count();
    float pending = seconds > 0 ? static_cast<float>(m_speedBytes / seconds) : 0;
    // The open window counts only from one second on, so a short burst does not pass for a high
    // speed.
    return std::max(m_maxObservedSpeed, seconds >= 1.0 ? pending : 0.0f);
}

} // namespace CryptoPP
