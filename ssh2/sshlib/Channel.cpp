/*
 * Runs one SSH channel: its opening, its flow control and its closing. Incoming data passes from
 * HandleMessage through ReceiveData into a byte queue, and DeliverInput moves it on to the receive
 * target, followed by the end signals. Outgoing data is only queued by ChannelPut2; SendQueued
 * later cuts it into packets within the peer's window and adds EOF and CLOSE once the queue is
 * empty. In each direction a segment list records the type and length of consecutive runs in the
 * byte queue, so the two must always be advanced together.
 */
#include "ssh2/sshlib/Channel.h"

#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

#include <algorithm>
#include <limits>

namespace SSH {

namespace {

constexpr byte MsgChannelOpen = 90;
constexpr byte MsgOpenConfirmation = 91;
constexpr byte MsgOpenFailure = 92;
constexpr byte MsgWindowAdjust = 93;
constexpr byte MsgData = 94;
constexpr byte MsgExtendedData = 95;
constexpr byte MsgEof = 96;
constexpr byte MsgClose = 97;
constexpr byte MsgRequest = 98;
constexpr byte MsgSuccess = 99;
constexpr byte MsgFailure = 100;

// The limits are tested before the target changes, so they bound when it may double or halve, not
// the result: a target of 1000000 still doubles to 2000000.
constexpr uint32_t kMaxWindowTarget = 1048576;
constexpr uint32_t kShrinkBacklog = 32768;
constexpr uint32_t kMinWindowTarget = 16384;

} // namespace

Channel::Channel(Manager& manager, std::string type, bool closeAfterEof, uint32_t initialWindow,
                 uint32_t localMaxPacket, uint32_t remoteMaxPacket, double priority)
    : m_manager(manager),
      m_type(std::move(type)),
      m_windowTarget(initialWindow),
      m_localWindow(initialWindow),
      m_localMaxPacket(std::min(localMaxPacket, MaxLocalPacket)),
      m_remoteMaxPacket(remoteMaxPacket),
      m_closeAfterEof(closeAfterEof),
      m_priority(priority),
      m_sendTimer(CryptoPP::TimerBase::MILLISECONDS)
{
}

// Refuses the open; reason 3 is the protocol's code for an unknown channel type.
bool Channel::AcceptOpen(Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&)
{
    throw ChannelOpenFailure(3, "", "en");
}

bool Channel::AcceptOpenLater(Manager&, CryptoPP::BufferedTransformation&)
{
    throw ChannelOpenFailure(3, "", "en");
}

void Channel::SetRemote(uint32_t id, uint32_t window, uint32_t maxPacket)
{
    m_remoteId = id;
    m_remoteWindow = window;
    // Until now the field held our own limit; the smaller of the two applies from here on.
    m_remoteMaxPacket = std::min(m_remoteMaxPacket, maxPacket);
}

void Channel::AddSegment(std::deque<Segment>& segments, bool extended, uint32_t dataType, uint32_t length)
{
    // Neighbouring runs of the same kind merge: puts of 100 and 50 ordinary bytes leave one
    // segment of 150, which can then share a packet.
    if (!segments.empty() && segments.back().extended == extended && segments.back().dataType == dataType)
        segments.back().length += length;
    else
        segments.push_back({extended, dataType, length});
}

// Needs the peer's channel number from SetRemote, and leaves the message unfinished: the caller
// adds its fields and calls MessageEnd.
void Channel::WriteHeader(byte number)
{
    WriteByte(m_manager.Output(), number);
    WriteUint32(m_manager.Output(), m_remoteId);
}

void Channel::WriteDataFields(CryptoPP::BufferedTransformation& out, bool extended, uint32_t dataType,
                              uint32_t length) const
{
    WriteByte(out, extended ? MsgExtendedData : MsgData);
    WriteUint32(out, m_remoteId);
    if (extended)
        WriteUint32(out, dataType);
    WriteUint32(out, length);
}

void Channel::SendOpen(CryptoPP::BufferedTransformation& out)
{
    WriteByte(out, MsgChannelOpen);
    WriteString(out, m_type);
    WriteUint32(out, m_localId);
    WriteUint32(out, m_localWindow);
    WriteUint32(out, m_localMaxPacket);
    WriteOpenData(m_manager, out);
    out.MessageEnd();
    // HandleMessage accepts a confirmation or a failure only in this state.
    m_state = OpenSent;
}

void Channel::SendConfirmation(CryptoPP::BufferedTransformation& confirmation)
{
    m_state = Open;
    WriteHeader(MsgOpenConfirmation);
    WriteUint32(m_manager.Output(), m_localId);
    WriteUint32(m_manager.Output(), m_localWindow);
    WriteUint32(m_manager.Output(), m_localMaxPacket);
    // The data specific to the channel type follows the fixed fields.
    confirmation.TransferAllTo(m_manager.Output());
    m_manager.Output().MessageEnd();
}

// Returns the output with the request still open, so the caller can append the fields of this
// request type and must then end the message.
CryptoPP::BufferedTransformation& Channel::BeginRequest(const std::string& type, bool wantReply)
{
    WriteHeader(MsgRequest);
    WriteString(m_manager.Output(), type);
    WriteBoolean(m_manager.Output(), wantReply);
    return m_manager.Output();
}

// Callers go straight on after a check, so they depend on Disconnect not returning.
void Channel::Require(bool condition, const char* description) const
{
    if (!condition)
        Disconnect(DisconnectProtocolError, description);
}

// Returns false only when the open failed; the other messages return true.
bool Channel::HandleMessage(byte number, CryptoPP::BufferedTransformation& reader)
{
    const bool open = m_state == Open;
    // Once the peer's CLOSE has arrived, data, EOF, requests, replies and a second CLOSE are
    // protocol errors.
    const bool dataAllowed = open && !m_closeReceived;
    switch (number) {
    case MsgOpenConfirmation:
        Require(m_state == OpenSent, "unexpected channel open confirmation message");
        HandleConfirmation(reader);
        return true;
    case MsgOpenFailure: {
        Require(m_state == OpenSent, "unexpected channel open failure message");
        uint32_t reason = 0;
        std::string description;
        std::string language;
        ReadUint32(reader, reason);
        ReadString(reader, description);
        ReadString(reader, language);
        m_state = OpenFailed;
        OnChannelOpenFailed(m_manager, reason, description, language);
        return false;
    }
    case MsgWindowAdjust: {
        // Tested against the open state alone, so an adjustment is still accepted after the peer's
        // CLOSE.
        Require(open, "unexpected channel window adjust message");
        uint32_t increment = 0;
        ReadUint32(reader, increment);
        // Saturates instead of wrapping: a window of 4294967000 plus 1000 becomes 4294967295,
        // where plain addition would give 704.
        m_remoteWindow = increment > std::numeric_limits<uint32_t>::max() - m_remoteWindow
                             ? std::numeric_limits<uint32_t>::max()
                             : m_remoteWindow + increment;
        return true;
    }
    case MsgData:
        Require(dataAllowed, "unexpected channel data message");
        if (m_eofReceived)
            OnDataAfterEof(reader, false, 0);
        else
            ReceiveData(reader, false, 0);
        return true;
    case MsgExtendedData: {
        Require(dataAllowed, "unexpected channel extended data message");
        uint32_t dataType = 0;
        ReadUint32(reader, dataType);
        if (m_eofReceived)
            OnDataAfterEof(reader, true, dataType);
        else
            ReceiveData(reader, true, dataType);
        return true;
    }
    case MsgEof:
        Require(dataAllowed && !m_eofReceived, "unexpected channel eof message");
        OnEofReceived();
        return true;
    case MsgClose:
        Require(dataAllowed, "unexpected channel close message");
        OnCloseReceived();
        return true;
    case MsgRequest:
        Require(dataAllowed, "unexpected channel request");
        HandleRequest(reader);
        return true;
    // Any number not listed above lands here and counts as a failure unless it is 99, so callers
    // must pass channel messages only.
    default: // success or failure
        Require(dataAllowed, "unexpected channel request success/failure message");
        OnRequestReplyData(m_manager, number == MsgSuccess, reader);
        return true;
    }
}

void Channel::HandleConfirmation(CryptoPP::BufferedTransformation& reader)
{
    uint32_t remoteId = 0;
    uint32_t window = 0;
    uint32_t maxPacket = 0;
    ReadUint32(reader, remoteId);
    ReadUint32(reader, window);
    ReadUint32(reader, maxPacket);
    // The peer's number and window are stored and the state set to Open before OnChannelOpened
    // runs, so that the callback can already address messages to the peer. The size check sees the
    // smaller of both limits.
    SetRemote(remoteId, window, maxPacket);
    if (!IsMaxPacketSizeValid(m_remoteMaxPacket))
        throw ChannelOpenFailure(1, "invalid max packet size", "en");
    m_state = Open;
    OnChannelOpened(m_manager, reader, m_manager.Output());
}

void Channel::HandleRequest(CryptoPP::BufferedTransformation& reader)
{
    std::string type;
    bool wantReply = false;
    ReadString(reader, type);
    ReadBoolean(reader, wantReply);
    const bool ok = OnRequest(m_manager, type, wantReply, reader, m_manager.Output());
    // OnRequest may have closed the channel, and no reply may follow our CLOSE.
    if (!wantReply || m_closeSent)
        return;
    WriteHeader(ok ? MsgSuccess : MsgFailure);
    m_manager.Output().MessageEnd();
}

void Channel::ReceiveData(CryptoPP::BufferedTransformation& reader, bool extended, uint32_t dataType)
{
    uint32_t length = 0;
    ReadUint32(reader, length);
    if (reader.MaxRetrievable() < length)
        Disconnect(DisconnectProtocolError, "unexpected end of packet");
    // Besides enforcing flow control, this keeps the subtraction from m_localWindow below from
    // wrapping. Both checks come before the queue grows, so a false length reserves nothing.
    if (length > m_localWindow)
        Disconnect(DisconnectProtocolError, "data exceeds window size");
    AddSegment(m_inSegments, extended, dataType, length);
    ReadRaw(reader, m_inData.Extend(length), length);
    m_localWindow -= length;
    DeliverInput();
}

void Channel::OnEofReceived()
{
    m_eofReceived = true;
    DeliverInput();
}

void Channel::OnCloseReceived()
{
    m_closeReceived = true;
    DeliverInput();
}

void Channel::DeliverInput()
{
    // The order is data, then EOF, then CLOSE. A CLOSE that came without EOF still signals the
    // message end first. If the target blocks, the flag stays false and the next call tries again.
    if (DeliverSegments() && (m_eofReceived || m_closeReceived)) {
        if (!m_eofDelivered && SignalEnd(false))
            m_eofDelivered = true;
        if (m_eofDelivered && m_closeReceived && !m_closeDelivered && SignalEnd(true))
            m_closeDelivered = true;
    }
}

// True when every received segment has been delivered.
bool Channel::DeliverSegments()
{
    uint64_t delivered = 0;
    while (!m_inSegments.empty()) {
        // Tested on each pass, since a delivery may have set it. Marking both ends as delivered
        // keeps DeliverInput from signalling them later.
        if (m_discardInput) {
            m_inSegments.clear();
            m_inData.Clear();
            m_eofDelivered = true;
            m_closeDelivered = true;
            return false;
        }
        // One call stops after DeliveryStep bytes or slightly more, always less than twice that,
        // since small segments add up before the test. The flag tells AdjustWindow that the
        // backlog is due to this pause and not to a blocked target.
        m_deliveryPending = delivered >= DeliveryStep;
        if (m_deliveryPending)
            return false;
        Segment& segment = m_inSegments.front();
        const uint32_t step = std::min(segment.length, DeliveryStep);
        const std::string name = segment.extended ? Uint32ToString(segment.dataType) : std::string();
        // A blocked target took none of the step; a throwing one counts as having taken all of it.
        bool blocked = false;
        try {
            // A nonzero result means the target is blocked. The end of message is never passed
            // here; SignalEnd does that once the queue is empty.
            blocked = GetReceiveTarget().ChannelPut2(name, m_inData.Data(), step, 0, false) != 0;
        } catch (const std::exception& e) {
            OnReceiveException(&e);
        } catch (...) {
            OnReceiveException(nullptr);
        }
        const uint32_t moved = blocked ? 0 : step;
        m_inData.Consume(moved);
        m_bytesDelivered += moved;
        delivered += moved;
        segment.length -= moved;
        if (segment.length == 0)
            m_inSegments.pop_front();
        if (blocked || moved < step)
            return false;
    }
    m_deliveryPending = false;
    return true;
}

// True once the end is signalled (or its signal failed and was reported).
bool Channel::SignalEnd(bool seriesEnd)
{
    try {
        CryptoPP::BufferedTransformation& target = GetReceiveTarget();
        // Both calls return true when the target is blocked, hence the negation.
        return seriesEnd ? !target.MessageSeriesEnd(-1, false) : !target.MessageEnd(-1, false);
    } catch (const std::exception& e) {
        OnReceiveException(&e);
    } catch (...) {
        OnReceiveException(nullptr);
    }
    return true;
}

void Channel::AdjustWindow()
{
    const uint64_t waiting = m_inData.Size();
    // Bytes waiting here count as window already used, so a slow target holds the peer back.
    // Nothing is sent until waiting bytes and open window together fall below half the target.
    if ((waiting + m_localWindow) * 2 >= m_windowTarget)
        return;
    // An empty queue means the target keeps up, so the window grows: with target 65536 and 32000
    // left, the target becomes 131072 and the increment 99072. With target 131072, 40000 waiting
    // and 10000 left, it halves to 65536 and the increment is 15536.
    if (waiting == 0 && m_windowTarget < kMaxWindowTarget)
        m_windowTarget *= 2;
    else if (!m_deliveryPending && waiting > kShrinkBacklog && m_windowTarget > kMinWindowTarget)
        m_windowTarget /= 2;
    // Halving an odd target can land exactly on the sum, which would give an increment of zero.
    if (m_windowTarget <= waiting + m_localWindow)
        return;
    const uint32_t increment = static_cast<uint32_t>(m_windowTarget - waiting - m_localWindow);
    WriteHeader(MsgWindowAdjust);
    WriteUint32(m_manager.Output(), increment);
    m_manager.Output().MessageEnd();
    m_localWindow += increment;
}

// Takes everything and returns 0, as data is only queued here. The checks throw before anything is
// queued. A call without data may still queue EOF.
size_t Channel::ChannelPut2(const std::string& subChannel, const byte* data, size_t length, int messageEnd, bool)
{
    if (length > 0) {
        if (m_closeQueued)
            throw CryptoPP::InvalidArgument("Channel put - cannot accept data after CLOSE has already been queued");
        if (m_eofQueued)
            throw CryptoPP::InvalidArgument("Channel put - cannot accept data after EOF has already been queued");
        if (!subChannel.empty() && subChannel.size() != 4)
            throw CryptoPP::InvalidArgument("Channel put - invalid channel string");
        // The wait that SendPriority measures starts when the queue stops being empty.
        if (m_outSegments.empty())
            m_sendTimer.StartTimer();
        // A four-byte channel name carries the extended data type; an empty name means ordinary
        // data.
        const bool extended = subChannel.size() == 4;
        AddSegment(m_outSegments, extended, extended ? StringToUint32(subChannel) : 0, static_cast<uint32_t>(length));
        m_outData.Append(data, length);
    }
    if (messageEnd)
        m_eofQueued = true;
    return 0;
}

bool Channel::ChannelFlush(const std::string&, bool, int, bool)
{
    // Before the channel is open the data stays queued, as there is no peer number or window yet.
    if (m_state == Open)
        SendQueued(m_remoteWindow);
    return false;
}

bool Channel::ChannelMessageSeriesEnd(const std::string&, int, bool)
{
    m_eofQueued = true;
    m_closeQueued = true;
    return false;
}

void Channel::EncryptAheadFromOtherThread(const std::string& head, const byte* tail, size_t tailLength)
{
    // Builds the payload of one ordinary data message through the same WriteDataFields that
    // SendQueued uses, taking head first and then tail. With a packet limit of 32768, a head of
    // 1000 and a tail of 40000, it holds 1000 and 31768 bytes. The lambda refers to the arguments,
    // so it must not outlive this call.
    m_manager.EncryptAheadFromOtherThread(*this, [&] {
        const size_t length = std::min<size_t>(m_remoteMaxPacket, head.size() + tailLength);
        const size_t fromHead = std::min(length, head.size());
        std::string payload;
        CryptoPP::StringSink fields(payload);
        WriteDataFields(fields, false, 0, static_cast<uint32_t>(length));
        payload.append(head, 0, fromHead);
        payload.append(reinterpret_cast<const char*>(tail), length - fromHead);
        return payload;
    });
}

// The budget must not exceed m_remoteWindow, which is reduced without a check.
void Channel::SendQueued(uint32_t budget)
{
    CryptoPP::BufferedTransformation& out = m_manager.Output();
    while (!m_outSegments.empty() && budget != 0) {
        Segment& segment = m_outSegments.front();
        // A packet never mixes segments. With budget 50000, packet limit 32768 and a segment of
        // 40000, packets of 32768 and 7232 go out, and 10000 remain for the next segment.
        const uint32_t n = std::min({budget, m_remoteMaxPacket, segment.length});
        WriteDataFields(out, segment.extended, segment.dataType, n);
        out.Put(m_outData.Data(), n);
        m_outData.Consume(n);
        out.MessageEnd();
        budget -= n;
        segment.length -= n;
        m_remoteWindow -= n;
        m_bytesSent += n;
        if (segment.length == 0)
            m_outSegments.pop_front();
    }
    // EOF and CLOSE use no window, so they go out even with a budget of 0, but only after all
    // data, and EOF before CLOSE. The sent flags keep each from being repeated.
    if (m_outSegments.empty()) {
        if (m_eofQueued && !m_eofSent) {
            WriteHeader(MsgEof);
            out.MessageEnd();
            m_eofSent = true;
        }
        if (m_closeQueued && !m_closeSent) {
            WriteHeader(MsgClose);
            out.MessageEnd();
            m_closeSent = true;
        }
    }
    m_sendTimer.StartTimer();
}

void Channel::Close()
{
    if (m_closeSent)
        return;
    // Sends what the window still admits and drops the rest. The second call, with the queue now
    // empty, sends the CLOSE. On a channel not yet open, the close stays queued.
    if (m_state == Open)
        SendQueued(m_remoteWindow);
    m_outSegments.clear();
    m_outData.Clear();
    m_closeQueued = true;
    if (m_state == Open)
        SendQueued(0);
}

double Channel::SendPriority(uint32_t budget)
{
    // Relies on the enumeration placing the states before opening below Open.
    if (m_state < Open)
        return 0;
    uint64_t n = std::min<uint64_t>({m_outData.Size(), budget, m_remoteWindow});
    // A pending EOF or CLOSE counts as one byte, so a channel with no data left still gets a turn.
    if ((m_eofQueued && !m_eofSent) || (m_closeQueued && !m_closeSent))
        ++n;
    if (n == 0)
        return 0;
    // Long waits and small amounts raise the result: after 20 ms at priority 1, 100 bytes score
    // 0.2 and 10000 bytes 0.002. The floor of 1 ms keeps a channel that has just sent from scoring
    // zero.
    const double waited = std::max(1.0, m_sendTimer.ElapsedTimeAsDouble());
    return waited * m_priority / static_cast<double>(n);
}

} // namespace SSH
