// Key-exchange driving: our KEXINIT, the peer's, the method messages handed to the negotiated
// handler, and the switch of each direction to new keys at SSH_MSG_NEWKEYS (RFC 4253 sections
// 7 and 9).
#include "ssh2/sshlib/Manager.h"

#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

namespace SSH {

namespace {

// Each direction has its own state and changes keys at its own SSH_MSG_NEWKEYS. SendKexInit and
// HandleKexInit may run in either order, and whichever completes the pair of KEXINITs negotiates
// and begins the method. HandleKexMethod then feeds the negotiated handler until it is done, sends
// our NEWKEYS and switches the outgoing side; HandleNewKeys switches the incoming side when the
// peer's arrives.
constexpr byte MsgNewKeys = 21;
constexpr byte MsgServiceRequest = 5;

std::string CopyAll(CryptoPP::BufferedTransformation& reader)
{
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    // CopyTo leaves the bytes in the reader, so the message can still be decoded afterwards.
    reader.CopyTo(sink);
    return bytes;
}

// One direction's packet stages set to the negotiated algorithms, keyed from the exchange just made:
// outgoing packets are encrypted, MACed and compressed, incoming ones decrypted, verified and expanded.
void SwitchKeys(Transport& t, bool outgoing, Cipher& cipher, Mac& mac, Compressor& compressor)
{
    const bool server = t.ProtocolSide() == SideServer;
    // Equal flags mean server to client: a server's outgoing side or a client's incoming one. A
    // client sending has false against true, which gives client to server.
    const int direction = server == outgoing ? DirectionServerToClient : DirectionClientToServer;
    CryptoPP::HashTransformation& hash = t.m_negotiatedHandler->Result();
    cipher.SetAlgorithm(t.NegotiatedEncryptionAlgorithm(direction), hash, t.m_sharedSecret, t.m_exchangeHash,
                        t.m_sessionId, direction, !outgoing);
    mac.SetAlgorithm(t.NegotiatedMacAlgorithm(direction), hash, t.m_sharedSecret, t.m_exchangeHash, t.m_sessionId,
                     direction, outgoing, t.m_serverVersion);
    compressor.SetAlgorithm(t.NegotiatedCompressionAlgorithm(direction), outgoing);
}

} // namespace

void Manager::SendKexInit(bool isReply)
{
    const KexInitPacket& own = m_transport.BuildOwnKexInit();
    std::string payload;
    CryptoPP::StringSink encoded(payload);
    own.Encode(encoded);
    // The exact bytes are kept because the exchange hash covers both sides' KEXINIT payloads.
    m_transport.m_ownKexInitPayload = payload;
    WriteRaw(Output(), reinterpret_cast<const byte*>(payload.data()), payload.size());
    Output().MessageEnd();
    m_transport.m_ownKexInitSent = true;
    SetSendState(2);

    // The count is tested before it is raised: the first exchange is kind 0 even as a reply, a
    // later one is 2 as a reply and 1 when we start it.
    m_transport.m_kexKind = m_transport.m_kexCount == 0 ? 0 : isReply ? 2 : 1;
    ++m_transport.m_kexCount;
    m_transport.m_kexInProgress = true;
    OnKexStarted(m_transport.m_kexCount, m_transport.m_kexKind);
    if (m_transport.m_peerKexInitReceived) {
        m_transport.NegotiateAlgorithms();
        m_transport.m_negotiatedHandler->BeginKex(Output());
    }
}

void Manager::HandleKexInit(const IncomingMessage& message)
{
    const int state = m_transport.m_receiveState;
    // States 0, 2 and 3 are refused: a KEXINIT may come in state 1 or, as a re-exchange, in one
    // above 3.
    if (state != 1 && state <= 3)
        Disconnect(DisconnectProtocolError, "received KexInit packet inappropriate for current transport state");
    m_transport.m_peerKexInitPayload = CopyAll(message.reader);
    m_transport.m_peerKexInit.Decode(message.reader);
    m_transport.m_peerKexInitReceived = true;
    // When the peer guessed the method wrongly, HandleKexMethod drops its next method packet, and
    // only that one.
    m_ignoreNextKexPacket = m_transport.PeerGuessIsWrong();
    SetReceiveState(2);
    // Above 2 our own KEXINIT is still to be sent. SendKexInit finds the peer's already received
    // and negotiates itself, so going on here would begin the method twice.
    if (m_transport.m_sendState > 2) {
        SendKexInit(true);
        return;
    }
    m_transport.NegotiateAlgorithms();
    m_transport.m_negotiatedHandler->BeginKex(Output());
}

void Manager::HandleKexMethod(const IncomingMessage& message)
{
    m_transport.RequireReceiveState(2);
    if (m_ignoreNextKexPacket) {
        m_ignoreNextKexPacket = false;
        message.reader.Skip(message.reader.MaxRetrievable());
        return;
    }
    m_transport.RequireSendState(2);
    if (!m_transport.m_negotiatedHandler->ProcessMessage(message.reader, Output()))
        return;

    // NEWKEYS itself must still leave under the old keys, so the switch follows the end of the
    // message.
    WriteByte(Output(), MsgNewKeys);
    Output().MessageEnd();
    SwitchOutgoingKeys();
    m_transport.m_kexInProgress = false;
    OnNewKeysSent();
    OnKexCompleted(m_transport.m_kexCount, m_transport.m_kexKind);
    // In a re-exchange the service is already running, and state 4 lets channel data flow again.
    // The first time, the client has yet to request it.
    if (m_transport.m_authServiceStarted) {
        SetSendState(4);
    } else {
        SetSendState(3);
        if (m_transport.ProtocolSide() == SideClient) {
            WriteByte(Output(), MsgServiceRequest);
            WriteString(Output(), "ssh-userauth");
            Output().MessageEnd();
        }
    }
    // Incoming packets stay under the old keys until HandleNewKeys, which requires this state.
    SetReceiveState(3);
}

void Manager::HandleNewKeys(const IncomingMessage& message)
{
    m_transport.RequireReceiveState(3);
    ExpectMessageNumber(message.reader, MsgNewKeys);
    SwitchIncomingKeys();
    // The three possible states are all above 3, so HandleKexInit accepts a re-exchange from here
    // on.
    if (m_transport.m_authServiceStarted)
        SetReceiveState(6);
    else
        SetReceiveState(m_transport.ProtocolSide() == SideClient ? 5 : 4);
}

void Manager::SwitchOutgoingKeys()
{
    SwitchKeys(m_transport, true, *m_transport.m_outCipher, *m_transport.m_outMac, *m_transport.m_outCompressor);
    // Asked again after each switch, since the new exchange may have negotiated a different
    // cipher.
    m_outCipherForks = m_transport.m_outCipher->CanFork();
}

void Manager::SwitchIncomingKeys()
{
    SwitchKeys(m_transport, false, *m_transport.m_inCipher, *m_transport.m_inMac, *m_transport.m_inCompressor);
}

} // namespace SSH
