// The manager's services to the authenticator: traffic shaping around secrets and the data the
// authentication methods sign.
#include "ssh2/sshlib/Manager.h"

#include "ssh2/sshlib/Wire.h"

namespace SSH {

namespace {

// Cover traffic is sent as SSH_MSG_IGNORE messages, whose content the peer discards, while the
// data to be signed only goes into the caller's buffer. FlushCompressionHistory and PadToLength
// write to Output() and end each message themselves. The two Build methods share WriteSignedPrefix
// and send nothing.
constexpr byte MsgIgnore = 2;
constexpr byte MsgUserAuthRequest = 50;
constexpr size_t kCompressionCoverBytes = 32500;
constexpr uint32_t kIgnoreOverhead = 5; // message number and string length

void WriteSignedPrefix(CryptoPP::BufferedTransformation& out, const CryptoPP::SecByteBlock& sessionId,
                       const std::string& user, const std::string& method)
{
    WriteByteBlock(out, sessionId);
    WriteByte(out, MsgUserAuthRequest);
    WriteString(out, user);
    WriteString(out, "ssh-connection");
    WriteString(out, method);
}

} // namespace

void Manager::FlushCompressionHistory()
{
    const int ours = m_transport.ProtocolSide() == SideClient ? DirectionClientToServer : DirectionServerToClient;
    if (m_transport.NegotiatedCompressionAlgorithm(ours) == "none")
        return;
    // Two messages carry 65,000 zeros in all, more than deflate's 32 KiB window, so text sent
    // earlier is no longer there to be matched; one of 32,500 would fall just short.
    const std::string zeros(kCompressionCoverBytes, '\0');
    for (int i = 0; i < 2; ++i) {
        WriteByte(Output(), MsgIgnore);
        WriteString(Output(), zeros);
        Output().MessageEnd();
    }
}

void Manager::PadToLength(uint32_t actual, uint32_t target)
{
    if (actual >= target)
        return;
    // Packet sizes are compared, not payload sizes: when both lengths round to the same packet
    // size, nothing needs to be added.
    const uint32_t room = m_transport.PacketSizeForPayload(target) - m_transport.PacketSizeForPayload(actual);
    if (room == 0)
        return;
    const uint32_t payload = m_transport.PayloadSizeForPacket(room);
    WriteByte(Output(), MsgIgnore);
    // A payload of 40 gives 35 zeros; one of 5 or less gives an empty string instead of wrapping
    // below zero.
    WriteString(Output(), std::string(payload > kIgnoreOverhead ? payload - kIgnoreOverhead : 0, '\0'));
    Output().MessageEnd();
}

void Manager::BuildPublicKeySignatureData(const std::string& user, const std::string& algorithm,
                                          const CryptoPP::SecByteBlock& keyBlob,
                                          CryptoPP::BufferedTransformation& out) const
{
    WriteSignedPrefix(out, m_transport.m_sessionId, user, "publickey");
    // The flag says that the request carries a signature, and it is part of what is signed.
    WriteBoolean(out, true);
    WriteString(out, algorithm);
    WriteByteBlock(out, keyBlob);
}

void Manager::BuildGssMicData(const std::string& user, const std::string& method,
                              CryptoPP::BufferedTransformation& out) const
{
    WriteSignedPrefix(out, m_transport.m_sessionId, user, method);
}

} // namespace SSH
