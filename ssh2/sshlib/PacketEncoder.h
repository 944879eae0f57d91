// Turns each outgoing message (a run of puts closed by a message end) into the identification
// line, sent unchanged while the send state is 0, or into one binary packet (RFC 4253
// section 6): compressed payload, length, random padding, encryption and MAC, with the
// transport's current outgoing stages. Each packet is assembled in one reused buffer, MACed and
// encrypted there in place (which overwrites its plaintext) and handed to the output in one put,
// its MAC included. The output sees one continuous byte stream.
#pragma once

#include "ssh2/sshlib/ReusedBuffer.h"
#include "ssh2/sshlib/Transport.h"

#include <cryptopp/simple.h>

namespace SSH {

class PacketEncoder : public CryptoPP::Bufferless<CryptoPP::Filter> {
public:
    // The output (the way to the socket) becomes the attachment.
    PacketEncoder(Transport& transport, CryptoPP::BufferedTransformation* output);

    // Blocking input only.
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;

private:
    // Without compression a binary packet's payload goes straight into the packet buffer.
    bool CollectsPayloadDirectly() const;
    void EmitVersionLine();
    void EmitPacket();

    Transport& m_transport;
    ReusedBuffer m_packet; // the packet being built: length and padding-length fields, then payload
};

} // namespace SSH
