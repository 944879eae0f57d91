// Turns each outgoing message (a run of puts closed by a message end) into the identification
// line, sent unchanged while the send state is 0, or into one binary packet (RFC 4253
// section 6): compressed payload, length, random padding, encryption and MAC, with the
// transport's current outgoing stages. Each packet is assembled in one reused buffer, MACed and
// encrypted there in place (which overwrites its plaintext), and goes to the output in one put,
// its MAC included, unless packets are held: then finished packets collect one after another and
// leave together in one put when the hold is released. The output sees one continuous byte stream.
// A packet may be encrypted ahead (PacketAhead), on another thread while the encoder goes on; it
// replaces the next packet when that has its payload and no packet was made in between.
#pragma once

#include "ssh2/sshlib/PacketAhead.h"
#include "ssh2/sshlib/ReusedBuffer.h"
#include "ssh2/sshlib/Transport.h"

#include <cryptopp/simple.h>

#include <functional>

namespace SSH {

class PacketEncoder : public CryptoPP::Bufferless<CryptoPP::Filter> {
public:
    // The output (the way to the socket) becomes the attachment.
    PacketEncoder(Transport& transport, CryptoPP::BufferedTransformation* output);

    // Blocking input only.
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;
    // Puts out the finished packets unless they are held.
    bool IsolatedFlush(bool hardFlush, bool blocking) override;

    // From HoldPackets on, finished packets stay here, a flush included, until ReleasePackets puts
    // them out in one put. EndHold only stops holding (it never throws): what is held then leaves
    // with the next packet or flush.
    void HoldPackets() { m_holding = true; }
    void ReleasePackets();
    void EndHold() noexcept { m_holding = false; }
    // Bytes of finished packets not yet put out.
    size_t HeldSize() const { return m_current; }

    // The next packet, should it carry the payload made by payload(), made ready to encrypt ahead
    // (padding drawn, the MAC and the cipher copied); null, with no payload made, where the
    // outgoing stages cannot be copied: with compression, or a cipher other than triple DES.
    std::unique_ptr<PacketAhead> PrepareAhead(const std::function<std::string()>& payload);
    // Keeps an encrypted packet for the next packet, unless a packet was made since PrepareAhead.
    void OfferAhead(std::unique_ptr<PacketAhead> packet);

private:
    // Without compression a binary packet's payload goes straight into the packet buffer.
    bool CollectsPayloadDirectly() const;
    void EmitVersionLine();
    void EmitPacket();
    // The packet_length field of a packet of the payload.
    uint32_t PacketLength(uint32_t payloadLength) const;
    // The length fields and the random padding of a packet of the payload.
    void FillHeaderAndPadding(CryptoPP::byte* packet, uint32_t payloadLength);
    void PutFinishedPackets();

    Transport& m_transport;
    // Finished packets (the first m_current bytes), then the packet being built: its length and
    // padding-length fields, then its payload so far.
    ReusedBuffer m_packet;
    size_t m_current = 0;
    bool m_holding = false;
    uint64_t m_packetNumber = 0; // binary packets made so far
    std::unique_ptr<PacketAhead> m_ahead;
};

} // namespace SSH
