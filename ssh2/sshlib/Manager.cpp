// Incoming message assembly, the hold-back queue, dispatch by number, the transport and
// connection messages that are not key exchange or channels, and the sending operations.
#include "ssh2/sshlib/Manager.h"

#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/MessageNames.h"
#include "ssh2/sshlib/VersionExchange.h"
#include "ssh2/sshlib/Wire.h"

namespace SSH {

namespace {

constexpr byte MsgDisconnect = 1;
constexpr byte MsgIgnore = 2;
constexpr byte MsgUnimplemented = 3;
constexpr byte MsgServiceAccept = 6;
constexpr byte MsgGlobalRequest = 80;
constexpr byte MsgRequestSuccess = 81;
constexpr byte MsgRequestFailure = 82;
constexpr byte MsgChannelOpen = 90;
// SSH_MSG_CHANNEL_OPEN_FAILURE reasons (RFC 4254 section 5.1).
constexpr uint32_t OpenAdministrativelyProhibited = 1;
constexpr uint32_t OpenUnknownChannelType = 3;
constexpr uint32_t OpenResourceShortage = 4;
// The only service a client may request here; any other name ends the connection.
constexpr char kUserAuthService[] = "ssh-userauth";

// Used where the remaining bytes are dropped on purpose, so that ProcessMessage does not trace the
// message as incompletely processed.
void SkipRest(CryptoPP::BufferedTransformation& reader)
{
    reader.Skip(reader.MaxRetrievable());
}

} // namespace

// ProcessMessage takes the first row whose range holds the number. Numbers in no row, such as 7 or
// 22, are answered with SSH_MSG_UNIMPLEMENTED. Rows that cover a range leave the exact number to
// the handler, which reads it from the message.
const Manager::HandlerRow Manager::kHandlers[] = {
    {1, 1, &Manager::HandleDisconnect},
    {2, 2, &Manager::HandleIgnore},
    {3, 3, &Manager::HandleUnimplemented},
    {4, 4, &Manager::HandleDebug},
    {5, 5, &Manager::HandleServiceRequest},
    {6, 6, &Manager::HandleServiceAccept},
    {20, 20, &Manager::HandleKexInit},
    {21, 21, &Manager::HandleNewKeys},
    {30, 49, &Manager::HandleKexMethod},
    {50, 79, &Manager::HandleUserAuth},
    {80, 80, &Manager::HandleGlobalRequest},
    {81, 82, &Manager::HandleGlobalReply},
    {90, 90, &Manager::HandleChannelOpen},
    {91, 100, &Manager::HandleChannelMessage},
    {MsgVersionLine, MsgVersionLine, &Manager::HandleVersionLine},
};

// The transport and the authenticator are kept by reference and must outlive the manager. The back
// pointer lets the authenticator reach the manager once Start is called.
Manager::Manager(Transport& transport, UserAuthHandler& authenticator, CryptoPP::BufferedTransformation* attachment)
    : CryptoPP::Filter(attachment), m_transport(transport), m_authenticator(authenticator)
{
    m_authenticator.m_manager = this;
}

Manager::~Manager()
{
    // Handlers still waiting never get a reply, but each is owed its Release; they are not owned,
    // so they are not deleted.
    for (GlobalRequestHandler* handler : m_pendingReplies)
        handler->Release();
}

void Manager::Trace(TraceKind kind, const std::string& line) const
{
    if (m_transport.m_trace && m_transport.m_trace->WantsTrace(kind))
        m_transport.m_trace->WriteTrace(line);
}

size_t Manager::Put2(const byte* data, size_t length, int messageEnd, bool blocking)
{
    if (!blocking)
        throw BlockingInputOnly("Manager");
    if (length > 0 && messageEnd && !m_inMessageStarted) {
        // A whole message in one put is read where it lies.
        if (length > MaxMessageSize)
            Disconnect(DisconnectProtocolError, "decompressed packet length too large");
        // The reader covers the caller's memory without a copy. That holds because the message is
        // either handled before this call returns or copied by Enqueue.
        CryptoPP::StringStore reader(data, length);
        HandOver({data[0], m_transport.m_inSequence, reader});
        return 0;
    }
    if (length > 0) {
        if (!m_inMessageStarted) {
            m_inMessageStarted = true;
            m_inMessageType = data[0];
        }
        // Subtracting from the limit avoids an overflow in the sum, since the stored size never
        // exceeds it. With 262,000 bytes buffered, 144 more reach the limit of 262,144 and 145 end
        // the connection.
        if (length > MaxMessageSize - m_inMessageSize)
            Disconnect(DisconnectProtocolError, "decompressed packet length too large");
        m_inputBuffer.Put(data, length);
        m_inMessageSize += static_cast<uint32_t>(length);
    }
    if (!messageEnd)
        return 0;
    const bool empty = !m_inMessageStarted;
    const byte number = m_inMessageType;
    // The assembly state is reset before the message is handled, and Discard empties the buffer on
    // every way out, exceptions included. Otherwise the remains of one message would run into the
    // next.
    m_inMessageStarted = false;
    m_inMessageSize = 0;
    struct Discard {
        CryptoPP::ByteQueue& queue;
        ~Discard() { queue.Clear(); }
    } discard{m_inputBuffer};
    if (empty) {
        Trace(TraceKind::Packets, "Empty packet received, ignoring");
        return 0;
    }
    HandOver({number, m_transport.m_inSequence, m_inputBuffer});
    return 0;
}

// During a re-exchange of ours, service and connection messages wait for the new keys.
bool Manager::HoldsBack(byte number) const
{
    // The first exchange holds nothing back, as the count must be at least 2. Later, a channel
    // message such as 94 waits, while disconnect, ignore and debug (1 to 4) and the key exchange
    // numbers 20 to 49 pass, since the exchange could not finish without them.
    return m_transport.m_kexInProgress && m_transport.m_kexCount >= 2 && (number > 49 || number == 5 || number == 6);
}

void Manager::HandOver(const IncomingMessage& message)
{
    // After a disconnect, whatever the peer sent behind it in the same read is dropped.
    if (m_transport.m_receiveState == 7) {
        Trace(TraceKind::Packets, "Message after disconnect ignored");
        return;
    }
    if (HoldsBack(message.number)) {
        Enqueue(message);
        return;
    }
    // Handling this message may be what switches the keys, so the queue is tried right after it.
    // Held messages then run before the next one from the decoder, which keeps the peer's order.
    ProcessMessage(message);
    ReleaseQueue();
}

void Manager::Enqueue(const IncomingMessage& message)
{
    const char* overflow = nullptr;
    if (m_queuedBytes > m_transport.m_maxQueuedBytes)
        overflow = "(too many bytes)";
    else if (m_queuedCount > m_transport.m_maxQueuedMessages)
        overflow = "(too many messages)";
    if (overflow)
        Disconnect(DisconnectProtocolError,
                   std::string("incoming message queue overflowed while waiting response to our key re-exchange "
                               "request ") + overflow);
    // The copy starts at the message number, because handlers read it again when the message is
    // released. The sequence number is kept too, for a possible SSH_MSG_UNIMPLEMENTED reply.
    QueuedMessage queued{message.number, message.sequence,
                         CryptoPP::SecByteBlock(static_cast<size_t>(message.reader.MaxRetrievable()))};
    message.reader.Get(queued.bytes.data(), queued.bytes.size());
    m_queuedBytes += static_cast<uint32_t>(queued.bytes.size());
    ++m_queuedCount;
    m_queuedMessages.push_back(std::move(queued));
    Trace(TraceKind::MessageQueue, "Message queued for later processing - queued messages: " +
                                       std::to_string(m_queuedCount) + ", bytes: " + std::to_string(m_queuedBytes));
}

// Runs held messages in arrival order, straight through ProcessMessage, so they are not tested for
// holding back again.
void Manager::ReleaseQueue()
{
    const auto keysSwitched = [this] {
        const int in = m_transport.m_receiveState;
        const int out = m_transport.m_sendState;
        return in >= 4 && in <= 6 && (out == 3 || out == 4);
    };
    // The states are checked before each message because handling one can change them: a
    // disconnect sets the receive state to 7, and the rest then stays in the queue.
    while (!m_queuedMessages.empty() && keysSwitched()) {
        // The entry is taken out and the counters lowered before it is handled, so handlers see a
        // queue that no longer contains it. The reader below points into this local copy, which
        // lives until the pass ends.
        QueuedMessage queued = std::move(m_queuedMessages.front());
        m_queuedMessages.pop_front();
        --m_queuedCount;
        m_queuedBytes -= static_cast<uint32_t>(queued.bytes.size());
        Trace(TraceKind::MessageQueue, "Processing queued message of type " + MessageName(queued.number) + ", size " +
                                           std::to_string(queued.bytes.size()));
        CryptoPP::StringStore reader(queued.bytes.data(), queued.bytes.size());
        ProcessMessage({queued.number, queued.sequence, reader});
        Trace(TraceKind::MessageQueue, "Remaining queued messages: " + std::to_string(m_queuedCount) +
                                           ", bytes: " + std::to_string(m_queuedBytes));
    }
}

void Manager::ProcessMessage(const IncomingMessage& message)
{
    for (const HandlerRow& row : kHandlers)
        if (message.number >= row.first && message.number <= row.last) {
            (this->*row.handler)(message);
            if (message.reader.AnyRetrievable())
                Trace(TraceKind::Packets, "Packet not completely processed");
            return;
        }
    // The bytes stay unread; the reply needs only the sequence number of the packet that carried
    // the message.
    SendUnimplemented(message.sequence);
}

void Manager::SendUnimplemented(uint32_t sequence)
{
    WriteByte(Output(), MsgUnimplemented);
    WriteUint32(Output(), sequence);
    Output().MessageEnd();
}

void Manager::HandleVersionLine(const IncomingMessage& message)
{
    // The hook is called directly with the state the transport already holds, since
    // SetReceiveState would see no change and skip it.
    if (ReceiveVersionLine(m_transport, message.reader))
        OnReceiveStateChanged(m_transport.m_receiveState);
}

void Manager::HandleDisconnect(const IncomingMessage& message)
{
    ExpectMessageNumber(message.reader, MsgDisconnect);
    // The states change before the fields are read, so the connection counts as closed even if
    // reading them fails. The state hooks therefore run before the origin and reason are recorded.
    SetReceiveState(7);
    SetSendState(5);
    m_disconnectOrigin = DisconnectedByPeer;
    ReadUint32(message.reader, m_disconnectReason);
    ReadString(message.reader, m_disconnectDescription);
    ReadString(message.reader, m_disconnectLanguage);
}

void Manager::HandleIgnore(const IncomingMessage& message)
{
    // The size counts the whole message, number included: an empty ignore such as SendIgnore
    // writes reports 5 bytes, 1 for the number and 4 for the string length.
    OnIgnore(static_cast<size_t>(message.reader.MaxRetrievable()));
    SkipRest(message.reader);
}

void Manager::HandleUnimplemented(const IncomingMessage& message)
{
    ExpectMessageNumber(message.reader, MsgUnimplemented);
    uint32_t sequence = 0;
    ReadUint32(message.reader, sequence);
    OnUnimplemented(sequence);
}

void Manager::HandleDebug(const IncomingMessage& message)
{
    ExpectMessageNumber(message.reader, 4);
    bool alwaysDisplay = false;
    std::string text;
    std::string language;
    ReadBoolean(message.reader, alwaysDisplay);
    ReadString(message.reader, text);
    ReadString(message.reader, language);
    OnDebug(alwaysDisplay, text, language);
}

// Server side only, and only in receive state 4. The acceptance is written before
// OnServiceAccepted, because that starts the authenticator, whose own messages must come after it.
void Manager::HandleServiceRequest(const IncomingMessage& message)
{
    m_transport.RequireServerSide();
    m_transport.RequireReceiveState(4);
    ExpectMessageNumber(message.reader, 5);
    std::string service;
    ReadString(message.reader, service);
    Trace(TraceKind::Service, "Handling SSH_MSG_SERVICE_REQUEST for '" + service + "'");
    if (service != kUserAuthService)
        Disconnect(DisconnectServiceNotAvailable, "");
    WriteByte(Output(), MsgServiceAccept);
    WriteString(Output(), service);
    Output().MessageEnd();
    OnServiceAccepted();
}

void Manager::HandleServiceAccept(const IncomingMessage& message)
{
    m_transport.RequireClientSide();
    m_transport.RequireReceiveState(5);
    SkipRest(message.reader);
    OnServiceAccepted();
}

// Shared by both roles: the server arrives here after accepting the request, the client on
// receiving the acceptance. The states move first, so the authenticator starts with receive state
// 6, which HandleUserAuth requires.
void Manager::OnServiceAccepted()
{
    m_transport.m_authServiceStarted = true;
    SetReceiveState(6);
    SetSendState(4);
    m_authenticator.Start();
}

void Manager::HandleUserAuth(const IncomingMessage& message)
{
    m_transport.RequireReceiveState(6);
    // Once authentication has succeeded, further messages go to the hook and whatever it leaves is
    // dropped without a reply. Before that, a message the authenticator does not take is answered
    // as unimplemented.
    if (m_authenticator.m_authenticated) {
        OnUserAuthMessageAfterSuccess(message.number, message.reader);
        SkipRest(message.reader);
        return;
    }
    if (!m_authenticator.HandleMessage(message.reader))
        SendUnimplemented(message.sequence);
}

// Guards the connection protocol: global requests, their replies and all channel messages are
// accepted only in receive state 6 with authentication complete.
void Manager::RequireAuthenticated() const
{
    m_transport.RequireReceiveState(6);
    if (!m_authenticator.m_authenticated)
        Disconnect(DisconnectProtocolError, "received packet inappropriate for current authentication state");
}

void Manager::HandleGlobalRequest(const IncomingMessage& message)
{
    RequireAuthenticated();
    ExpectMessageNumber(message.reader, MsgGlobalRequest);
    std::string name;
    bool wantReply = false;
    ReadString(message.reader, name);
    ReadBoolean(message.reader, wantReply);
    // The reply data is collected apart from the output, because the success or failure number
    // must come first and is known only after the hook returns. Messages the hook itself sends
    // also stay whole this way.
    CryptoPP::ByteQueue replyData;
    // A keep-alive counts as handled without OnActivity, so it does not make an idle connection
    // look active. If it wants a reply, it gets an empty success.
    bool handled = name == KeepAliveRequestName;
    if (!handled) {
        OnActivity();
        handled = OnGlobalRequest(name, wantReply, message.reader, replyData);
    }
    if (!wantReply)
        return;
    WriteByte(Output(), handled ? MsgRequestSuccess : MsgRequestFailure);
    replyData.TransferAllTo(Output());
    Output().MessageEnd();
}

void Manager::HandleGlobalReply(const IncomingMessage& message)
{
    RequireAuthenticated();
    byte number = 0;
    ReadByte(message.reader, number);
    const bool success = number == MsgRequestSuccess;
    // Replies carry no identifier and match requests only by order, so the oldest waiting handler
    // takes this one. With none waiting, the reply goes to the hook.
    if (m_pendingReplies.empty()) {
        OnGlobalRequestReply(*this, success, message.reader);
        return;
    }
    GlobalRequestHandler* handler = m_pendingReplies.front();
    // The handler leaves the queue before it is called, so GlobalReplyPending no longer counts it
    // and a request it sends from OnReply lines up behind the remaining ones.
    m_pendingReplies.pop_front();
    if (handler->CountsAsActivity())
        OnActivity();
    handler->OnReply(*this, success, message.reader);
    handler->Release();
}

std::unique_ptr<Channel> Manager::OnChannelOpenRequest(const std::string&, CryptoPP::BufferedTransformation&)
{
    // By default no channel type is supported; HandleChannelOpen turns the null into a refusal.
    return nullptr;
}

void Manager::HandleChannelOpen(const IncomingMessage& message)
{
    RequireAuthenticated();
    OnActivity();
    ExpectMessageNumber(message.reader, MsgChannelOpen);
    std::string type;
    uint32_t senderChannel = 0;
    uint32_t window = 0;
    uint32_t maxPacket = 0;
    ReadString(message.reader, type);
    ReadUint32(message.reader, senderChannel);
    ReadUint32(message.reader, window);
    ReadUint32(message.reader, maxPacket);
    std::unique_ptr<Channel> channel = OnChannelOpenRequest(type, message.reader);
    if (!channel) {
        SkipRest(message.reader);
        SendOpenFailure(senderChannel, ChannelOpenFailure(OpenUnknownChannelType, "channel type not supported", "en"));
        return;
    }
    // The peer's id and limits must be set before AcceptPeerChannel, which reads them for its
    // packet size check and for addressing a refusal.
    channel->SetRemote(senderChannel, window, maxPacket);
    channel->SetState(Channel::OpenedByPeer);
    AcceptPeerChannel(std::move(channel), message.reader);
}

// Takes the channel when the loop can wait on it and its packets can be sent, then asks it to
// accept; a refusal (the checks', AcceptOpen's) is answered with SSH_MSG_CHANNEL_OPEN_FAILURE.
// A channel that neither accepts nor refuses yet is asked again on every pass.
void Manager::AcceptPeerChannel(std::unique_ptr<Channel> channel, CryptoPP::BufferedTransformation& openData)
{
    // Read now because the channel is moved into the table below, while a refusal still needs the
    // peer's id.
    const uint32_t peerChannel = channel->RemoteId();
    Channel* added = nullptr;
    try {
        // With a limit of 64 and 62 objects in use, a channel needing 3 is refused. AddChannel
        // would throw TooManyWaitObjects instead, which the catch below does not take, so the test
        // here is what lets the peer get a proper refusal.
        if (GetMaxWaitObjectCount() + channel->GetMaxWaitObjectCount() > GetMaxWaitObjects()) {
            channel->OnChannelOpenFailed(*this, OpenResourceShortage,
                                         "number of synchronization objects exceeds supported limit", "");
            throw ChannelOpenFailure(OpenResourceShortage, "number of synchronization objects exceeds supported limit",
                                     "");
        }
        if (!channel->IsMaxPacketSizeValid(channel->RemoteMaxPacket())) {
            channel->OnChannelOpenFailed(*this, OpenAdministrativelyProhibited, "invalid max packet size", "");
            throw ChannelOpenFailure(OpenAdministrativelyProhibited, "invalid max packet size", "");
        }
        // AddChannel takes ownership and returns the local id; looking it up gives a pointer that
        // stays usable after the move and tells the catch block that the channel is in the table.
        added = FindChannel(AddChannel(std::move(channel)));
        CryptoPP::ByteQueue confirmation;
        // False means the channel has not decided yet: no confirmation goes out and the channel
        // stays in the table.
        if (added->AcceptOpen(*this, openData, confirmation))
            added->SendConfirmation(confirmation);
    } catch (const ChannelOpenFailure& refusal) {
        SkipRest(openData);
        SendOpenFailure(peerChannel, refusal);
        // A channel refused by the checks was never added and dies with the parameter; one refused
        // by AcceptOpen must be taken out of the table.
        if (added)
            RemoveChannel(added->LocalId());
    }
}

void Manager::HandleChannelMessage(const IncomingMessage& message)
{
    RequireAuthenticated();
    OnActivity();
    byte number = 0;
    uint32_t id = 0;
    ReadByte(message.reader, number);
    ReadUint32(message.reader, id);
    // The id in the message is our local one, the key of the channel table. The code after the
    // check relies on Disconnect not returning when the channel is missing.
    Channel* channel = FindChannel(id);
    if (!channel)
        Disconnect(DisconnectProtocolError, "unrecognized channel number in " + MessageName(number));
    // False from the channel means it is finished. RemoveChannel takes it from the table, so the
    // pointer must not be used afterwards.
    if (!channel->HandleMessage(number, message.reader))
        RemoveChannel(id);
}

void Manager::SendDisconnect(const CauseToDisconnect& cause)
{
    // State 7 is set by a disconnect from either side, so at most one is sent, and none in answer
    // to the peer's.
    if (m_transport.m_receiveState == 7)
        return;
    WriteByte(Output(), MsgDisconnect);
    WriteUint32(Output(), cause.ReasonCode());
    WriteString(Output(), cause.Description());
    WriteString(Output(), cause.Language());
    Output().MessageEnd();
    SetReceiveState(7);
    SetSendState(5);
    m_disconnectOrigin = DisconnectedByUs;
    m_disconnectReason = cause.ReasonCode();
    m_disconnectDescription = cause.Description();
    m_disconnectLanguage = cause.Language();
}

void Manager::SendIgnore()
{
    WriteByte(Output(), MsgIgnore);
    WriteString(Output(), "");
    Output().MessageEnd();
}

// The data follows without a length of its own, as its layout depends on the request. A reply is
// asked for only when there is a handler; otherwise an unexpected reply would reach the handler of
// another request.
void Manager::SendGlobalRequest(const std::string& name, const std::string& data, GlobalRequestHandler* handler)
{
    WriteByte(Output(), MsgGlobalRequest);
    WriteString(Output(), name);
    WriteBoolean(Output(), handler != nullptr);
    WriteRaw(Output(), reinterpret_cast<const byte*>(data.data()), data.size());
    Output().MessageEnd();
    // Queued only after the message is written, so a failed write leaves no handler waiting for a
    // reply that cannot come.
    if (handler)
        m_pendingReplies.push_back(handler);
}

// The hook runs only on a real change and after the new state is stored, so it may read the state
// or set another.
void Manager::SetReceiveState(int state)
{
    if (m_transport.m_receiveState == state)
        return;
    m_transport.m_receiveState = state;
    OnReceiveStateChanged(state);
}

void Manager::SetSendState(int state)
{
    if (m_transport.m_sendState == state)
        return;
    m_transport.m_sendState = state;
    OnSendStateChanged(state);
}

Channel& Manager::AddressedChannel(const std::string& name) const
{
    // Callers make sure the name has at least four bytes before it is read as an id.
    Channel* channel = FindChannel(StringToUint32(name));
    if (!channel)
        throw CryptoPP::InvalidArgument("Manager: no channel " + std::to_string(StringToUint32(name)));
    return *channel;
}

size_t Manager::ChannelPut2(const std::string& channel, const byte* data, size_t length, int messageEnd,
                            bool blocking)
{
    // A name shorter than four bytes, the empty default included, cannot hold an id and means the
    // manager's own input, so the bytes are taken as an incoming message. A name of exactly four
    // bytes addresses a channel with an empty sub-channel name.
    if (channel.size() < 4) {
        if (!blocking)
            throw BlockingInputOnly("Manager");
        return Put2(data, length, messageEnd, blocking);
    }
    return AddressedChannel(channel).ChannelPut2(channel.substr(4), data, length, messageEnd, blocking);
}

bool Manager::ChannelFlush(const std::string& channel, bool hardFlush, int propagation, bool blocking)
{
    if (channel.size() < 4) {
        if (!blocking)
            throw BlockingInputOnly("Manager");
        // Buffered bytes here belong to a message whose end has not arrived; they cannot be
        // handled yet, so a hard flush is refused.
        if (hardFlush && m_inputBuffer.AnyRetrievable())
            throw CryptoPP::CannotFlush("Manager::ChannelFlush: the null channel has partial input and it cannot be flushed");
        return Filter::Flush(hardFlush, propagation, blocking);
    }
    // A channel flush always blocks and propagates fully, whatever the caller passed. False
    // reports that nothing was left blocked.
    AddressedChannel(channel).Flush(hardFlush, -1, true);
    return false;
}

bool Manager::ChannelMessageSeriesEnd(const std::string& channel, int, bool blocking)
{
    if (channel.size() < 4) {
        if (!blocking)
            throw BlockingInputOnly("Manager");
        // The manager's own input has no use for the end of a message series, so it stops here and
        // does not reach the packet encoder.
        return false;
    }
    AddressedChannel(channel).MessageSeriesEnd(-1, true);
    return false;
}

} // namespace SSH
