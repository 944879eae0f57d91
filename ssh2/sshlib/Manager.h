// The centre of one SSH connection: a filter between the packet decoder (every decoded message
// arrives through Put2) and the packet encoder (its attachment, which receives every outgoing
// message closed by a message end). It dispatches messages by number, drives key exchanges and
// re-exchanges (holding back connection messages during ours), runs the connection protocol with
// its channels, keeps the disconnect record and collects the connection's wait objects. Derived
// managers react through the virtual hooks. Everything runs on the wait loop's thread, except the
// sends that SendFromOtherThread makes while the loop waits.
#pragma once

#include "ssh2/sshlib/GlobalRequestHandler.h"
#include "ssh2/sshlib/PacketAhead.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/UserAuthHandler.h"

#include <cryptopp/filters.h>
#include <cryptopp/queue.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CryptoPP {
class NonblockingSinkInfo;
}

namespace SSH {

using CryptoPP::byte;

class Channel;

inline constexpr uint32_t MaxMessageSize = 0x40000;
// The global request name of a keep-alive.
inline constexpr char KeepAliveRequestName[] = "keep-alive@sshlib";

// One complete incoming message; the reader is positioned at the message number.
struct IncomingMessage {
    byte number;
    uint32_t sequence;
    CryptoPP::BufferedTransformation& reader;
};

class Manager : public CryptoPP::Filter {
public:
    class TooManyWaitObjects : public Err {
    public:
        TooManyWaitObjects() : Err(OTHER_ERROR, "too many wait objects") {}
    };

    // Disconnect record origins.
    enum DisconnectOrigin { NotDisconnected = 0, DisconnectedByUs = 1, DisconnectedByPeer = 2 };

    Manager(Transport& transport, UserAuthHandler& authenticator, CryptoPP::BufferedTransformation* attachment);
    ~Manager() override;

    // Incoming message bytes; blocking only. A message end completes the message.
    size_t Put2(const byte* data, size_t length, int messageEnd, bool blocking) override;
    bool IsolatedFlush(bool, bool) override { return false; }

    void ProcessMessage(const IncomingMessage& message);

    // Sending operations; each writes one whole message into the attachment.
    void SendDisconnect(const CauseToDisconnect& cause);
    void SendIgnore();
    // The handler, when given, is not owned; it gets the reply and then Release.
    void SendGlobalRequest(const std::string& name, const std::string& data, GlobalRequestHandler* handler);
    void SendKexInit(bool isReply);

    // For the authenticator (ManagerAuth): two SSH_MSG_IGNORE of 32,500 zero bytes when our
    // direction compresses; an SSH_MSG_IGNORE that makes a packet of an actual-byte payload and
    // itself take the room of one packet of a target-byte payload; the data signed for
    // "publickey" and the MIC data of the GSS-API methods, both over the session id.
    void FlushCompressionHistory();
    void PadToLength(uint32_t actual, uint32_t target);
    void BuildPublicKeySignatureData(const std::string& user, const std::string& algorithm,
                                     const CryptoPP::SecByteBlock& keyBlob, CryptoPP::BufferedTransformation& out) const;
    void BuildGssMicData(const std::string& user, const std::string& method,
                         CryptoPP::BufferedTransformation& out) const;

    void SetReceiveState(int state);
    void SetSendState(int state);
    void OnServiceAccepted();

    // Multichannel writes: the first four bytes of the name are the local channel id, the rest
    // the channel's own sub-channel name. A name that addresses no channel is an
    // InvalidArgument.
    size_t ChannelPut2(const std::string& channel, const byte* data, size_t length, int messageEnd,
                       bool blocking) override;
    bool ChannelFlush(const std::string& channel, bool hardFlush, int propagation, bool blocking) override;
    bool ChannelMessageSeriesEnd(const std::string& channel, int propagation, bool blocking) override;

    unsigned int GetMaxWaitObjectCount() const override;
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, const CryptoPP::CallStack& callStack) override;
    void CheckWaitObjects();

    // The channel table. AddChannel takes the lowest free id and ownership; it throws
    // TooManyWaitObjects (the channel is then deleted) when the loop could not wait on it.
    uint32_t AddChannel(std::unique_ptr<Channel> channel);
    void OpenChannel(Channel& channel);
    // SSH_MSG_CHANNEL_OPEN_FAILURE for a channel the peer asked for.
    void SendOpenFailure(uint32_t peerChannel, const ChannelOpenFailure& refusal);
    Channel* FindChannel(uint32_t id) const;
    void RemoveChannel(uint32_t id);
    uint32_t ChannelCount() const { return m_channelCount; }

    // One channel pass of the wait loop; true when a channel was chosen to send.
    bool ServiceChannels();
    // For a thread other than the loop's, which has given the channel output: while the loop waits
    // (it is not inside a pass), the send half of a channel pass for the channel, under the loop's
    // sending rules, on the calling thread. Never waits for the loop and never throws (a failure
    // ends the loop at its next pass). False when it sent nothing or left output for the loop: the
    // caller then wakes the loop as before. Only a lone open channel that has queued neither EOF
    // nor CLOSE, with the session up, sends this way.
    bool SendFromOtherThread(Channel& channel);
    // Whether the outgoing cipher can encrypt ahead; any thread, no lock. A caller asks it before
    // it makes anything for EncryptAheadFromOtherThread.
    bool EncryptsAhead() const { return m_outCipherForks; }
    // For a thread other than the loop's, holding no lock the loop takes: when the channel has
    // nothing queued, encrypts the payload (made only when it can be encrypted ahead) as the next
    // packet, on the calling thread and off the loop's lock (PacketAhead); it leaves as encrypted
    // if it is the next packet made. Waits for the loop's lock twice, for the copies of the
    // outgoing stages and to hand the packet over.
    void EncryptAheadFromOtherThread(const Channel& channel, const std::function<std::string()>& payload);
    bool CanSendChannelData() const;
    uint32_t SendBudget() const { return m_sendBudget; }

    Transport& GetTransport() { return m_transport; }
    const Transport& GetTransport() const { return m_transport; }
    UserAuthHandler& Authenticator() { return m_authenticator; }
    CryptoPP::BufferedTransformation& Output() { return *AttachedTransformation(); }

    int DisconnectOriginOf() const { return m_disconnectOrigin; }
    uint32_t DisconnectReason() const { return m_disconnectReason; }
    const std::string& DisconnectDescription() const { return m_disconnectDescription; }
    bool GlobalReplyPending() const { return !m_pendingReplies.empty(); }
    size_t QueuedMessageCount() const { return m_queuedMessages.size(); }

    // Hooks; the defaults do nothing or refuse.
    virtual unsigned int GetMaxWaitObjects() const = 0;
    virtual unsigned int GetMaxConnectionWaitObjectCount() const { return 0; }
    virtual void GetConnectionWaitObjects(CryptoPP::WaitObjectContainer&, const CryptoPP::CallStack&) {}
    virtual void CheckConnectionWaitObjects() {}
    // A channel of the type for the peer's SSH_MSG_CHANNEL_OPEN (the reader after the maximum
    // packet size, at the type's own data), or null to refuse it with "channel type not supported".
    virtual std::unique_ptr<Channel> OnChannelOpenRequest(const std::string& type,
                                                          CryptoPP::BufferedTransformation& openData);
    virtual void OnSessionReady() {}
    virtual bool OnGlobalRequest(const std::string&, bool, CryptoPP::BufferedTransformation&,
                                 CryptoPP::BufferedTransformation&)
    {
        return false;
    }
    // A reply for which none of our requests' handlers waits.
    virtual void OnGlobalRequestReply(Manager&, bool success, CryptoPP::BufferedTransformation& data)
    {
        OnActivity();
        OnGlobalReplyData(success, data);
    }
    virtual void OnGlobalReply(bool) {}
    virtual void OnGlobalReplyData(bool success, CryptoPP::BufferedTransformation&) { OnGlobalReply(success); }
    virtual void OnReceiveStateChanged(int) {}
    virtual void OnSendStateChanged(int) {}
    // count: exchanges started so far; initiator: 0 first exchange, 1 us, 2 the peer.
    virtual void OnKexStarted(int, int) {}
    virtual void OnKexCompleted(int, int) {}
    virtual void OnNewKeysSent() {}
    virtual void OnIgnore(size_t) {}
    virtual void OnUnimplemented(uint32_t) {}
    virtual void OnDebug(bool, const std::string&, const std::string&) {}
    virtual void OnUserAuthMessageAfterSuccess(byte, CryptoPP::BufferedTransformation&) {}
    virtual void OnActivity() {}

protected:
    // What SendFromOtherThread runs, with the loop's lock held: the loop's own sending rules; false
    // without a loop.
    virtual bool SendOnLoopsBehalf(Channel&) { return false; }
    // With the loop's lock held, for EncryptAheadFromOtherThread: the encoder's PrepareAhead and
    // OfferAhead; without a loop nothing is encrypted ahead.
    virtual std::unique_ptr<PacketAhead> PrepareAhead(const std::function<std::string()>&) { return nullptr; }
    virtual void OfferAhead(std::unique_ptr<PacketAhead>) {}
    // The send half of a channel pass for one channel: ProduceOutput, then what the channel may send
    // of it; true when it sent.
    bool SendChannelOutput(Channel& channel);
    // Rethrows, once, what a send on the loop's behalf threw; the loop calls it at each pass.
    void RethrowOtherThreadFailure();

    // Set by the loop: the socket sink's state, for the send budget.
    CryptoPP::NonblockingSinkInfo* m_sinkInfo = nullptr;
    // Held by the loop's thread while it runs, except while it waits. Declared before the channels,
    // whose producers may still try it while they are destroyed.
    std::mutex m_loopLock;
    bool m_loopRunning = false; // under m_loopLock
    std::atomic<std::thread::id> m_loopThread{};
    std::exception_ptr m_otherThreadFailure; // under m_loopLock
    // EncryptsAhead's answer, set when the outgoing keys change.
    std::atomic<bool> m_outCipherForks{false};

private:
    struct QueuedMessage {
        byte number;
        uint32_t sequence;
        CryptoPP::SecByteBlock bytes;
    };
    using Handler = void (Manager::*)(const IncomingMessage&);
    struct HandlerRow {
        byte first;
        byte last;
        Handler handler;
    };
    static const HandlerRow kHandlers[];

    void Trace(TraceKind kind, const std::string& line) const;
    void HandOver(const IncomingMessage& message);
    void Enqueue(const IncomingMessage& message);
    void ReleaseQueue();
    bool HoldsBack(byte number) const;

    void HandleDisconnect(const IncomingMessage& message);
    void HandleIgnore(const IncomingMessage& message);
    void HandleUnimplemented(const IncomingMessage& message);
    void HandleDebug(const IncomingMessage& message);
    void HandleServiceRequest(const IncomingMessage& message);
    void HandleServiceAccept(const IncomingMessage& message);
    void HandleKexInit(const IncomingMessage& message);
    void HandleNewKeys(const IncomingMessage& message);
    void HandleKexMethod(const IncomingMessage& message);
    void HandleUserAuth(const IncomingMessage& message);
    void HandleGlobalRequest(const IncomingMessage& message);
    void HandleGlobalReply(const IncomingMessage& message);
    void HandleChannelOpen(const IncomingMessage& message);
    void AcceptPeerChannel(std::unique_ptr<Channel> channel, CryptoPP::BufferedTransformation& openData);
    void HandleChannelMessage(const IncomingMessage& message);
    void HandleVersionLine(const IncomingMessage& message);
    void SendUnimplemented(uint32_t sequence);
    Channel& AddressedChannel(const std::string& name) const;
    void RequireAuthenticated() const;
    void SwitchOutgoingKeys();
    void SwitchIncomingKeys();

    void ComputeSendBudget();
    void GetChannelWaitObjects(CryptoPP::WaitObjectContainer& container, const CryptoPP::CallStack& callStack);
    void ServiceChannel(uint32_t id);
    // What the channel produces for the room its budget and the peer's window leave.
    void ProduceChannelOutput(Channel& channel);
    // At most one budget of the channel's queued output, then its EOF and CLOSE where due.
    void SendOneBudget(Channel& channel);
    void CloseAfterEofIfDone(Channel& channel);
    uint32_t LiveChannels() const;

    Transport& m_transport;
    UserAuthHandler& m_authenticator;
    bool m_inMessageStarted = false;
    byte m_inMessageType = 0;
    uint32_t m_inMessageSize = 0;
    CryptoPP::ByteQueue m_inputBuffer;
    std::deque<QueuedMessage> m_queuedMessages;
    uint32_t m_queuedCount = 0;
    uint32_t m_queuedBytes = 0;
    bool m_ignoreNextKexPacket = false;
    std::vector<std::unique_ptr<Channel>> m_channels;
    uint32_t m_channelCount = 0;
    std::deque<GlobalRequestHandler*> m_pendingReplies;
    int m_disconnectOrigin = NotDisconnected;
    uint32_t m_disconnectReason = 0;
    std::string m_disconnectDescription;
    std::string m_disconnectLanguage;
    uint32_t m_sendBudget = 0;
};

} // namespace SSH
