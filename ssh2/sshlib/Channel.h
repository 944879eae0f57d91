// One channel of the connection protocol (RFC 4254 section 5): a flow-controlled two-way byte
// stream with extended-data streams, EOF and CLOSE in each direction, and channel requests.
// The application writes outgoing bytes into it (a 4-byte sub-channel name selects an
// extended-data type; a message end queues EOF, a message series end EOF and CLOSE) and receives
// the peer's bytes in the target it names. The manager owns its channels, routes their messages
// here and serves them once per loop pass. Nothing can be retrieved from a channel.
#pragma once

#include "ssh2/sshlib/ReusedBuffer.h"

#include <cryptopp/hrtimer.h>
#include <cryptopp/queue.h>
#include <cryptopp/simple.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <string>

namespace SSH {

using CryptoPP::byte;

class Manager;

inline constexpr uint32_t MaxLocalPacket = 130048;
// At most this much received data reaches the target per delivery call and per step: more than a
// packet of the sizes in use, so a packet arriving is delivered whole while the target keeps up.
inline constexpr uint32_t DeliveryStep = 65536;

class Channel : public CryptoPP::Multichannel<CryptoPP::BufferedTransformation> {
public:
    // States of m_state.
    enum State { Created = 0, OpenedByPeer = 1, OpenSent = 2, OpenFailed = 3, Open = 4 };

    Channel(Manager& manager, std::string type, bool closeAfterEof, uint32_t initialWindow, uint32_t localMaxPacket,
            uint32_t remoteMaxPacket, double priority);

    // Type hooks; the defaults do nothing or refuse.
    virtual bool IsMaxPacketSizeValid(uint32_t size) const { return size != 0; }
    virtual void WriteOpenData(Manager&, CryptoPP::BufferedTransformation&) {}
    virtual bool AcceptOpen(Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&);
    virtual bool AcceptOpenLater(Manager&, CryptoPP::BufferedTransformation&);
    virtual void OnChannelOpened(Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&) {}
    virtual void OnChannelOpenFailed(Manager&, uint32_t, const std::string&, const std::string&) {}
    virtual bool OnRequest(Manager&, const std::string&, bool, CryptoPP::BufferedTransformation&,
                           CryptoPP::BufferedTransformation&)
    {
        return false;
    }
    virtual void OnRequestReply(Manager&, bool) {}
    virtual void OnRequestReplyData(Manager& manager, bool success, CryptoPP::BufferedTransformation&)
    {
        OnRequestReply(manager, success);
    }
    // Receives the peer's data: ordinary data on the empty channel name, extended data on its
    // 4-byte type code; the peer's EOF as a message end, its CLOSE as a message series end.
    virtual CryptoPP::BufferedTransformation& GetReceiveTarget() = 0;
    // What the receive target threw: a standard exception, or null for any other.
    virtual void OnReceiveException(const std::exception* e) = 0;
    virtual void OnDataAfterEof(CryptoPP::BufferedTransformation& reader, bool, uint32_t)
    {
        reader.Skip(reader.MaxRetrievable());
    }
    // True keeps the channel registered even when it is closed both ways.
    virtual bool ParsePacket() = 0;
    // room: bytes the channel could send now beyond what it has queued.
    virtual void ProduceOutput(uint32_t room) = 0;
    using CryptoPP::BufferedTransformation::GetWaitObjects;
    virtual void GetWaitObjects(CryptoPP::WaitObjectContainer& container, bool outputFull,
                                const CryptoPP::CallStack& callStack) = 0;
    virtual void CheckWaitObjects() {}

    // Outgoing bytes; never blocks. InvalidArgument after EOF or CLOSE was queued or for a
    // sub-channel name that is neither empty nor 4 bytes.
    size_t ChannelPut2(const std::string& subChannel, const byte* data, size_t length, int messageEnd,
                       bool blocking) override;
    bool ChannelFlush(const std::string&, bool, int, bool) override;
    // For a thread other than the loop's, with none of the channel's output queued: encrypts ahead
    // the first packet SendQueued would make of head and then tail were they put next, with the
    // whole of a packet's room to send (Manager::EncryptAheadFromOtherThread).
    void EncryptAheadFromOtherThread(const std::string& head, const byte* tail, size_t tailLength);
    bool ChannelMessageSeriesEnd(const std::string&, int, bool) override;
    bool IsolatedFlush(bool, bool) override { return false; }
    void IsolatedInitialize(const CryptoPP::NameValuePairs&) override {}
    // Nothing is ever retrievable.
    size_t TransferTo2(CryptoPP::BufferedTransformation&, CryptoPP::lword& byteCount, const std::string&, bool) override
    {
        byteCount = 0;
        return 0;
    }
    size_t CopyRangeTo2(CryptoPP::BufferedTransformation&, CryptoPP::lword& begin, CryptoPP::lword,
                        const std::string&, bool) const override
    {
        (void)begin;
        return 0;
    }

    // Connection side, used by the manager.
    void SendOpen(CryptoPP::BufferedTransformation& out);
    // A routed channel message (91 to 100), the reader after the recipient; false when the
    // manager is to remove the channel.
    bool HandleMessage(CryptoPP::byte number, CryptoPP::BufferedTransformation& reader);
    void DeliverInput();
    void AdjustWindow();
    void SendQueued(uint32_t budget);
    void Close();
    // Part of send scheduling: 0 when there is nothing to send.
    double SendPriority(uint32_t budget);
    void SendConfirmation(CryptoPP::BufferedTransformation& confirmation);

    void SetLocalId(uint32_t id) { m_localId = id; }
    uint32_t LocalId() const { return m_localId; }
    uint32_t RemoteId() const { return m_remoteId; }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    uint32_t LocalWindow() const { return m_localWindow; }
    uint32_t RemoteWindow() const { return m_remoteWindow; }
    uint32_t RemoteMaxPacket() const { return m_remoteMaxPacket; }
    uint32_t WindowTarget() const { return m_windowTarget; }
    uint64_t BytesSent() const { return m_bytesSent; }
    uint64_t BytesDelivered() const { return m_bytesDelivered; }
    uint64_t QueuedOutput() const { return m_outData.Size(); }
    bool EofQueued() const { return m_eofQueued; }
    bool CloseQueued() const { return m_closeQueued; }
    bool EofSent() const { return m_eofSent; }
    bool CloseSent() const { return m_closeSent; }
    bool EofReceived() const { return m_eofReceived; }
    bool CloseReceived() const { return m_closeReceived; }
    bool DeliveryPending() const { return m_deliveryPending; }
    bool DiscardsInput() const { return m_discardInput; }
    bool CloseAfterEof() const { return m_closeAfterEof; }
    bool InputWaiting() const { return !m_inSegments.empty(); }
    // Set for a channel opened by the peer.
    void SetRemote(uint32_t id, uint32_t window, uint32_t maxPacket);

protected:
    Manager& ManagerOf() { return m_manager; }
    // Starts a channel request to the peer; the caller writes its data and the message end.
    CryptoPP::BufferedTransformation& BeginRequest(const std::string& type, bool wantReply);
    bool m_discardInput = false;

private:
    struct Segment {
        bool extended;
        uint32_t dataType;
        uint32_t length;
    };
    static void AddSegment(std::deque<Segment>& segments, bool extended, uint32_t dataType, uint32_t length);

    void ReceiveData(CryptoPP::BufferedTransformation& reader, bool extended, uint32_t dataType);
    void OnEofReceived();
    void OnCloseReceived();
    bool DeliverSegments();
    bool SignalEnd(bool seriesEnd);
    void HandleConfirmation(CryptoPP::BufferedTransformation& reader);
    void HandleRequest(CryptoPP::BufferedTransformation& reader);
    void Require(bool condition, const char* description) const;
    void WriteHeader(CryptoPP::byte number);
    // The fields of SSH_MSG_CHANNEL_DATA, or of EXTENDED_DATA of the type, before its length bytes.
    void WriteDataFields(CryptoPP::BufferedTransformation& out, bool extended, uint32_t dataType, uint32_t length) const;

    Manager& m_manager;
    int m_state = Created;
    std::string m_type;
    uint64_t m_bytesSent = 0;
    uint64_t m_bytesDelivered = 0;
    bool m_eofSent = false;
    bool m_eofReceived = false;
    bool m_closeSent = false;
    bool m_closeReceived = false;
    uint32_t m_localId = 0;
    uint32_t m_remoteId = 0;
    uint32_t m_windowTarget;
    uint32_t m_localWindow;
    uint32_t m_localMaxPacket;
    uint32_t m_remoteWindow = 0;
    uint32_t m_remoteMaxPacket;
    bool m_closeAfterEof;
    std::deque<Segment> m_inSegments;
    ReusedBuffer m_inData; // the bytes of m_inSegments, in order
    bool m_eofDelivered = false;
    bool m_closeDelivered = false;
    bool m_deliveryPending = false;
    std::deque<Segment> m_outSegments;
    ReusedBuffer m_outData; // the bytes of m_outSegments, in order
    bool m_eofQueued = false;
    bool m_closeQueued = false;
    double m_priority;
    CryptoPP::Timer m_sendTimer;
};

} // namespace SSH
