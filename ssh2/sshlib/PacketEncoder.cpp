#include "ssh2/sshlib/PacketEncoder.h"

#include <big_endian.h>

#include <cryptopp/filters.h>

#include <algorithm>
#include <cstring>

namespace SSH {

namespace {

// packet_length (4 bytes) and padding_length (1 byte) before the payload.
constexpr size_t kHeaderLength = 5;

void CopyBytes(CryptoPP::byte* to, const CryptoPP::byte* from, size_t length)
{
    if (length != 0)
        std::memcpy(to, from, length);
}

} // namespace

PacketEncoder::PacketEncoder(Transport& transport, CryptoPP::BufferedTransformation* output)
    : m_transport(transport)
{
    Detach(output);
}

bool PacketEncoder::CollectsPayloadDirectly() const
{
    return m_transport.m_sendState != 0 && m_transport.m_outCompressor->PassesThrough();
}

size_t PacketEncoder::Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking)
{
    if (!blocking)
        throw BlockingInputOnly("PacketEncoder");
    const bool direct = CollectsPayloadDirectly();
    if (length && (!direct || !messageEnd)) {
        if (!direct)
            m_transport.m_outCompressor->Put(data, length);
        else {
            if (m_packet.Size() == m_current)
                m_packet.Extend(kHeaderLength);
            m_packet.Append(data, length);
        }
    }
    if (messageEnd) {
        if (m_transport.m_sendState == 0)
            EmitVersionLine();
        else if (direct)
            EmitPacket(data, length);
        else
            EmitPacket(nullptr, 0);
    }
    return 0;
}

bool PacketEncoder::IsolatedFlush(bool, bool)
{
    if (!m_holding)
        PutFinishedPackets();
    return false;
}

void PacketEncoder::ReleasePackets()
{
    m_holding = false;
    PutFinishedPackets();
}

void PacketEncoder::EmitVersionLine()
{
    m_transport.m_outCompressor->AttachedTransformation()->TransferAllTo(*AttachedTransformation());
    AttachedTransformation()->Flush(true, -1, true);
}

void PacketEncoder::EmitPacket(const CryptoPP::byte* tail, size_t tailLength)
{
    Compressor& compressor = *m_transport.m_outCompressor;
    if (m_packet.Size() == m_current)
        m_packet.Extend(kHeaderLength);
    if (!CollectsPayloadDirectly()) {
        compressor.Flush(true);
        CryptoPP::BufferedTransformation& compressed = *compressor.AttachedTransformation();
        const size_t length = static_cast<size_t>(compressed.MaxRetrievable());
        compressed.Get(m_packet.Extend(length), length);
    }
    const size_t prefixLength = m_packet.Size() - m_current;
    const uint32_t payloadLength = static_cast<uint32_t>(prefixLength - kHeaderLength + tailLength);
    const uint32_t packetLength = m_transport.PacketSizeForPayload(payloadLength) - 4;
    const CryptoPP::byte paddingLength = static_cast<CryptoPP::byte>(packetLength - payloadLength - 1);
    const unsigned int macLength = m_transport.m_outMac->MacLength();
    const size_t signedLength = size_t{4} + packetLength;

    m_packet.Extend(tailLength + paddingLength + macLength);
    CryptoPP::byte* packet = m_packet.Data() + m_current;
    CryptoPP::byte* padding = packet + prefixLength + tailLength;
    m_transport.m_rng.GenerateBlock(padding, paddingLength);
    platform::StoreBigEndian32(packet, packetLength);
    packet[4] = paddingLength;
    m_transport.m_outMac->Sign(m_transport.m_outSequence, {{packet, prefixLength}, {tail, tailLength}, {padding, paddingLength}},
                               packet + signedLength);
    EncryptPacket(packet, prefixLength, tail, tailLength, signedLength);
    m_current = m_packet.Size();
    ++m_transport.m_outSequence;
    if (!m_holding)
        PutFinishedPackets();
}

// Cipher calls take whole blocks: the block the prefix ends in is completed from the tail and
// encrypted in place, the tail's whole blocks after it go from the caller's bytes into the packet,
// and its last bytes join the padding, encrypted in place.
void PacketEncoder::EncryptPacket(CryptoPP::byte* packet, size_t prefixLength, const CryptoPP::byte* tail,
                                  size_t tailLength, size_t signedLength)
{
    Cipher& cipher = *m_transport.m_outCipher;
    const size_t blockSize = cipher.BlockSize();
    const size_t lead = std::min(tailLength, (blockSize - prefixLength % blockSize) % blockSize);
    const size_t middle = (tailLength - lead) / blockSize * blockSize;
    CryptoPP::byte* tailPlace = packet + prefixLength;
    CopyBytes(tailPlace, tail, lead);
    CopyBytes(tailPlace + lead + middle, tail + lead + middle, tailLength - lead - middle);
    const size_t front = prefixLength + lead;
    if (middle == 0) {
        cipher.ProcessInPlace(packet, signedLength);
        return;
    }
    cipher.ProcessInPlace(packet, front);
    cipher.ProcessInto(tailPlace + lead, tail + lead, middle);
    cipher.ProcessInPlace(packet + front + middle, signedLength - front - middle);
}

void PacketEncoder::PutFinishedPackets()
{
    if (m_current == 0)
        return;
    const size_t finished = m_current;
    m_current = 0;
    try {
        AttachedTransformation()->Put(m_packet.Data(), finished);
    } catch (...) {
        m_packet.Consume(finished);
        throw;
    }
    m_packet.Consume(finished);
}

} // namespace SSH
