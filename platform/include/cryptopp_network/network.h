// Non-blocking network source and sink over a receiver and a sender: the source pumps what has
// arrived into its attachment (its own queue when it has none), the sink buffers what it is given
// and sends it as the connection takes it, with a buffer limit, an automatic flush bound, timed
// flushes and send-speed readings.
#pragma once

#include "cryptopp_network/wait.h"

#include <crypto++/filters.h>
#include <crypto++/secblock.h>

#include <chrono>
#include <vector>

namespace CryptoPP {

class NetworkReceiver : public Waitable {
public:
    // Takes what has arrived, without waiting: the byte count, 0 when nothing is there yet or the
    // stream has ended.
    virtual size_t Receive(byte* buffer, size_t size) = 0;
    virtual bool EofReceived() const = 0;
};

class NetworkSender : public Waitable {
public:
    // Sends without waiting: the bytes the connection took, 0 when it takes none now.
    virtual size_t Send(const byte* data, size_t size) = 0;
    // Ends the sending direction.
    virtual void SendEof() = 0;
};

// The state of a non-blocking sink, as a sender of messages reads it.
class NonblockingSinkInfo {
public:
    virtual ~NonblockingSinkInfo() = default;
    virtual size_t GetMaxBufferSize() const = 0;
    virtual size_t GetCurrentBufferSize() const = 0;
    // The end of the stream was given and has not been sent yet.
    virtual bool EofPending() const = 0;
    // Bytes per second sent over the last second or more; refreshes the reading.
    virtual float ComputeCurrentSpeed() = 0;
    virtual float GetMaxObservedSpeed() const = 0;
};

class NetworkSource : public Source {
public:
    explicit NetworkSource(BufferedTransformation* attachment);

    // The receiver's objects while nothing received waits to be passed on (no wait otherwise),
    // and the attachment's.
    unsigned int GetMaxWaitObjectCount() const override;
    void GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack) override;

    // Passes received bytes to the attachment: at most byteCount (set to the count passed), waiting
    // up to maxTime milliseconds for bytes to arrive (0: only what has arrived), and with
    // checkDelimiter ending after the first delimiter byte. With blockingOutput false an attachment
    // that cannot take the bytes now ends the pump with a non-zero result; the next pump passes
    // them again. Receive failures are thrown (Socket::Err for sockets).
    size_t GeneralPump2(lword& byteCount, bool blockingOutput = true, unsigned long maxTime = INFINITE_TIME,
                        bool checkDelimiter = false, byte delimiter = '\n');
    lword GeneralPump(lword maxSize = LWORD_MAX, unsigned long maxTime = INFINITE_TIME, bool checkDelimiter = false,
                      byte delimiter = '\n')
    {
        GeneralPump2(maxSize, true, maxTime, checkDelimiter, delimiter);
        return maxSize;
    }
    lword TimedPump(unsigned long maxTime) { return GeneralPump(LWORD_MAX, maxTime); }
    lword PumpLine(byte delimiter = '\n', lword maxSize = 1024) { return GeneralPump(maxSize, INFINITE_TIME, true, delimiter); }

    size_t Pump2(lword& byteCount, bool blocking = true) override
    {
        return GeneralPump2(byteCount, blocking, blocking ? INFINITE_TIME : 0);
    }
    // A stream holds one message: it ends when the peer ends the stream.
    size_t PumpMessages2(unsigned int& messageCount, bool blocking = true) override;
    // The peer ended the stream and every byte received has been passed on.
    bool SourceExhausted() const override;

protected:
    virtual NetworkReceiver& AccessReceiver() = 0;
    const NetworkReceiver& GetReceiver() const { return const_cast<NetworkSource*>(this)->AccessReceiver(); }

private:
    bool Refill();
    bool RefillUnlessDrained(unsigned long maxTime);

    SecByteBlock m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_drained = false; // within one pump: the last receive took less than the buffer holds
    bool m_outputBlocked = false;
    bool m_messageEndSent = false;
};

class NetworkSink : public Sink, public NonblockingSinkInfo {
public:
    // maxBufferSize: what a non-blocking Put may leave unsent before it reports itself blocked;
    // autoFlushBound: a blocking Put sends at once when more than this is buffered.
    NetworkSink(unsigned int maxBufferSize, unsigned int autoFlushBound);
    // Zeroes the buffer: what it held may have been secret.
    ~NetworkSink() override;

    // The sender's objects while bytes or the end of the stream wait to be sent.
    unsigned int GetMaxWaitObjectCount() const override;
    void GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack) override;

    // Buffers the bytes and sends what the connection takes. Non-zero (blocked) when more than the
    // buffer limit (0 with messageEnd) stays unsent: the caller gives the same bytes again later and
    // the sink skips those it already holds. messageEnd ends the sending direction once all is sent.
    size_t Put2(const byte* inString, size_t length, int messageEnd, bool blocking) override;
    bool IsolatedFlush(bool hardFlush, bool blocking) override;

    // Sends until at most targetSize bytes stay buffered or maxTime milliseconds have passed
    // (0: only what the connection takes now); the count sent.
    lword TimedFlush(unsigned long maxTime, size_t targetSize = 0);

    void SetMaxBufferSize(size_t size) { m_maxBufferSize = size; }
    void SetAutoFlushBound(size_t bound) { m_autoFlushBound = bound; }

    size_t GetMaxBufferSize() const override { return m_maxBufferSize; }
    size_t GetCurrentBufferSize() const override { return m_buffer.size() - m_sent; }
    bool EofPending() const override { return m_eofPending && !m_eofSent; }
    float ComputeCurrentSpeed() override;
    float GetMaxObservedSpeed() const override;
    float GetCurrentSpeed() { return ComputeCurrentSpeed(); }

protected:
    virtual NetworkSender& AccessSender() = 0;

private:
    using Clock = std::chrono::steady_clock;
    bool SendSome(); // true when bytes (or the end of the stream) left
    void Compact();

    std::vector<byte> m_buffer;
    size_t m_sent = 0; // bytes of m_buffer already sent
    size_t m_maxBufferSize;
    size_t m_autoFlushBound;
    size_t m_skipBytes = 0; // of the input last reported blocked, the part already buffered
    bool m_eofPending = false;
    bool m_eofSent = false;
    Clock::time_point m_speedStart = Clock::now();
    lword m_speedBytes = 0;
    float m_currentSpeed = 0;
    float m_maxObservedSpeed = 0;
};

} // namespace CryptoPP
