// Turns received bytes into messages. Before the server's identification is accepted (receive
// state 0) each line goes out as byte 255 and the line; afterwards each binary packet (RFC 4253
// section 6) is decrypted, checked, verified and decompressed, and its payload goes out as one
// message. The transport's state and incoming stages are read anew before every step, so what
// the receiver of one message changes applies to the next byte. Every limit is checked before
// the bytes it guards are taken in; a broken limit or a corrupt compressed payload throws
// CauseToDisconnect. Received bytes collect in one reused buffer in which each packet is decrypted
// in place; an uncompressed payload goes out from there in one put with its message end.
#pragma once

#include "ssh2/sshlib/ReusedBuffer.h"
#include "ssh2/sshlib/Transport.h"

#include <cryptopp/simple.h>

namespace SSH {

// Limits on what a peer may send.
inline constexpr size_t MaxVersionPhaseLine = 255;     // bytes, LF included
inline constexpr uint32_t MaxVersionPhaseLines = 1024; // lines before the identification is accepted
inline constexpr uint32_t MaxPacketLength = 0x20000;   // packet_length field
inline constexpr uint32_t MaxPayloadLength = 0x40000;  // payload after decompression

class PacketDecoder : public CryptoPP::Bufferless<CryptoPP::Filter> {
public:
    // The output (the message receiver) becomes the attachment.
    PacketDecoder(Transport& transport, CryptoPP::BufferedTransformation* output);

    // Decodes what the bytes allow; blocking input only. A message end is passed on as the
    // end of a message series when signal propagation is not 0.
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;

    void SetAutoSignalPropagation(int propagation) override { m_signalPropagation = propagation; }
    int GetAutoSignalPropagation() const override { return m_signalPropagation; }

private:
    // Receives decompressed payload bytes and passes them on within MaxPayloadLength.
    class PayloadSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
    public:
        explicit PayloadSink(PacketDecoder& decoder) : m_decoder(decoder) {}
        size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;
        void Reset() { m_length = 0; }

    private:
        PacketDecoder& m_decoder;
        uint64_t m_length = 0;
    };

    // Each returns false when it needs more input.
    bool DecodeLine();
    bool DecodeFirstBlock();
    bool DecodeRestOfPacket();
    // The message end signal of the output for a message.
    int MessageEndSignal() const;
    void VerifyMac(const CryptoPP::byte* packet, uint32_t packetLength);
    void DeliverPayload(const CryptoPP::byte* payload, uint32_t payloadLength);

    int m_signalPropagation = -1;
    Transport& m_transport;
    int m_packetState = 0;    // 0 waiting for the first block, 1 for the rest of the packet and its MAC
    uint32_t m_decrypted = 0; // in state 1: bytes of the packet at the front of m_input already decrypted
    uint32_t m_packetLength = 0; // in state 1: the packet_length field
    uint32_t m_linesDelivered = 0;
    ReusedBuffer m_input; // received bytes not yet delivered, the front of a packet decrypted in state 1
    PayloadSink m_payloadSink;
};

} // namespace SSH
