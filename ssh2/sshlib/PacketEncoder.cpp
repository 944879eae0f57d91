#include "ssh2/sshlib/PacketEncoder.h"

#include "ssh2/sshlib/AesCbcEncryption.h"

#include "codec/BigEndian.h"

#include <cryptopp/filters.h>

namespace SSH {

namespace {

// packet_length (4 bytes) and padding_length (1 byte) before the payload.
constexpr size_t kHeaderLength = 5;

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
    if (length) {
        if (!CollectsPayloadDirectly())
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
        else
            EmitPacket();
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

void PacketEncoder::EmitPacket()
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
    const uint32_t payloadLength = static_cast<uint32_t>(m_packet.Size() - m_current - kHeaderLength);
    const uint32_t packetLength = m_transport.PacketSizeForPayload(payloadLength) - 4;
    const CryptoPP::byte paddingLength = static_cast<CryptoPP::byte>(packetLength - payloadLength - 1);
    const unsigned int macLength = m_transport.m_outMac->MacLength();
    const size_t signedLength = size_t{4} + packetLength;

    m_packet.Extend(paddingLength + macLength);
    CryptoPP::byte* packet = m_packet.Data() + m_current;
    m_transport.m_rng.GenerateBlock(packet + signedLength - paddingLength, paddingLength);
    codec::StoreBigEndian32(packet, packetLength);
    packet[4] = paddingLength;
    AesCbcEncryption* aes = m_transport.m_outCipher->AesEncryption();
    const HmacSha1Key* sha1Key = m_transport.m_outMac->Sha1Key();
    if (aes && sha1Key) {
        aes->EncryptAndSign(*sha1Key, m_transport.m_outSequence, packet, signedLength, packet + signedLength);
    } else {
        m_transport.m_outMac->Sign(m_transport.m_outSequence, packet, signedLength, packet + signedLength);
        m_transport.m_outCipher->ProcessInPlace(packet, signedLength);
    }
    m_current = m_packet.Size();
    ++m_transport.m_outSequence;
    if (!m_holding)
        PutFinishedPackets();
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
