// Turns received bytes into messages. Before the server's identification is accepted (receive
// state 0) each line goes out as byte 255 and the line; afterwards each binary packet (RFC 4253
// section 6) is decrypted, checked, verified and decompressed, and its payload goes out as one
// message. The transport's state and incoming stages are read anew before every step, so what
// the receiver of one message changes applies to the next byte. Every limit is checked before
// the bytes it guards are taken in; a broken limit or a corrupt compressed payload throws
// CauseToDisconnect.
#pragma once

#include "ssh2/sshlib/Transport.h"

#include <cryptopp/queue.h>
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
    void VerifyMac(uint32_t packetLength, CryptoPP::byte paddingLength);
    void DeliverPayload(uint32_t payloadLength);

    int m_signalPropagation = -1;
    Transport& m_transport;
    int m_packetState = 0;   // 0 waiting for the first block, 1 reading the rest
    uint32_t m_remaining = 0; // in state 1: packet bytes still to decrypt
    uint32_t m_linesDelivered = 0;
    CryptoPP::ByteQueue m_input;
    CryptoPP::ByteQueue m_packet; // decrypted bytes after the length field
    PayloadSink m_payloadSink;
};

} // namespace SSH
