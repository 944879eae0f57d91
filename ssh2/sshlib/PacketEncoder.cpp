/*
 * Gathers the bytes of a message and, at its end, makes a line or a binary packet of them. An
 * uncompressed payload is written straight behind reserved header bytes in m_packet; otherwise the
 * bytes go through the compressor and EmitPacket fetches the result. In m_packet everything before
 * m_current is finished and everything behind it belongs to the packet under construction.
 * PrepareAhead and OfferAhead tie a packet encrypted elsewhere to one packet number, and
 * EmitPacket uses it for that packet or drops it.
 */
#include "ssh2/sshlib/PacketEncoder.h"

#include "ssh2/sshlib/AesCbcEncryption.h"

#include "codec/BigEndian.h"

#include <cryptopp/filters.h>

#include <cstring>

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
            // Equal sizes mean that no packet is under construction, so the header room is added
            // once, before the first payload byte.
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
    // An empty message, or one that went into the compressor, has not reserved its header yet.
    if (m_packet.Size() == m_current)
        m_packet.Extend(kHeaderLength);
    if (!CollectsPayloadDirectly()) {
        compressor.Flush(true);
        CryptoPP::BufferedTransformation& compressed = *compressor.AttachedTransformation();
        const size_t length = static_cast<size_t>(compressed.MaxRetrievable());
        compressed.Get(m_packet.Extend(length), length);
    }
    const uint32_t payloadLength = static_cast<uint32_t>(m_packet.Size() - m_current - kHeaderLength);
    const uint32_t packetLength = PacketLength(payloadLength);
    // For a payload of 10 bytes and a packet length of 28 this gives 28 - 10 - 1 = 17 bytes of
    // padding.
    const auto paddingLength = static_cast<CryptoPP::byte>(packetLength - payloadLength - 1);
    const unsigned int macLength = m_transport.m_outMac->MacLength();
    const size_t signedLength = size_t{4} + packetLength;

    m_packet.Extend(paddingLength + macLength);
    // Taken after the last Extend, since a pointer from before the buffer grew might no longer
    // hold.
    CryptoPP::byte* packet = m_packet.Data() + m_current;
    // Whatever this packet is, one encrypted ahead serves no later packet.
    const std::unique_ptr<PacketAhead> ahead = std::move(m_ahead);
    // The size comparison also guards the copy below: a packet prepared with another MAC length or
    // padding rule is not used.
    if (ahead && ahead->Fits(m_packetNumber, packet + kHeaderLength, payloadLength) &&
        ahead->Bytes().size() == signedLength + macLength) {
        std::memcpy(packet, ahead->Bytes().data(), signedLength + macLength);
        // The transport's own cipher has not seen this packet. CBC chains each block to the one
        // before, so it must take over the state the copy reached, or the next packet would not
        // decrypt at the peer.
        m_transport.m_outCipher->Adopt(ahead->Cipher());
    } else {
        FillHeaderAndPadding(packet, payloadLength);
        AesCbcEncryption* aes = m_transport.m_outCipher->AesEncryption();
        const HmacSha1Key* sha1Key = m_transport.m_outMac->Sha1Key();
        if (aes && sha1Key) {
            aes->EncryptAndSign(*sha1Key, m_transport.m_outSequence, packet, signedLength, packet + signedLength);
        } else {
            // Signing comes first because the MAC is taken over the plaintext, which the next line
            // overwrites.
            m_transport.m_outMac->Sign(m_transport.m_outSequence, packet, signedLength, packet + signedLength);
            m_transport.m_outCipher->ProcessInPlace(packet, signedLength);
        }
    }
    m_current = m_packet.Size();
    ++m_transport.m_outSequence;
    ++m_packetNumber;
    if (!m_holding)
        PutFinishedPackets();
}

uint32_t PacketEncoder::PacketLength(uint32_t payloadLength) const
{
    // The packet size counts the 4 bytes of the length field, the field itself does not: a size of
    // 32 is written as 28.
    return m_transport.PacketSizeForPayload(payloadLength) - 4;
}

void PacketEncoder::FillHeaderAndPadding(CryptoPP::byte* packet, uint32_t payloadLength)
{
    const uint32_t packetLength = PacketLength(payloadLength);
    const auto paddingLength = static_cast<CryptoPP::byte>(packetLength - payloadLength - 1);
    codec::StoreBigEndian32(packet, packetLength);
    packet[4] = paddingLength;
    // With a packet length of 28 and 17 bytes of padding this starts at offset 4 + 28 - 17 = 15,
    // right behind the header (5) and a payload of 10.
    m_transport.m_rng.GenerateBlock(packet + 4 + packetLength - paddingLength, paddingLength);
}

std::unique_ptr<PacketAhead> PacketEncoder::PrepareAhead(const std::function<std::string()>& makePayload)
{
    if (!CollectsPayloadDirectly())
        return nullptr;
    std::unique_ptr<TripleDesCbc> cipher = m_transport.m_outCipher->Fork();
    if (!cipher)
        return nullptr;
    // The payload is made only once the cipher is known to be copyable.
    std::string payload = makePayload();
    const auto payloadLength = static_cast<uint32_t>(payload.size());
    std::unique_ptr<Mac> mac = m_transport.m_outMac->Fork();
    std::vector<CryptoPP::byte> packet(size_t{4} + PacketLength(payloadLength) + mac->MacLength());
    std::memcpy(packet.data() + kHeaderLength, payload.data(), payloadLength);
    // The padding is drawn here because the generator belongs to the transport; Encrypt then works
    // on the packet's own data alone.
    FillHeaderAndPadding(packet.data(), payloadLength);
    return std::make_unique<PacketAhead>(m_packetNumber, m_transport.m_outSequence, std::move(payload),
                                         std::move(packet), std::move(mac), std::move(cipher));
}

void PacketEncoder::OfferAhead(std::unique_ptr<PacketAhead> packet)
{
    if (packet->Number() == m_packetNumber)
        m_ahead = std::move(packet);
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
        // The bytes are dropped after a failed put too, so they are not sent again and m_current =
        // 0 matches the buffer. A packet still under construction behind them moves to the front.
        m_packet.Consume(finished);
        throw;
    }
    m_packet.Consume(finished);
}

} // namespace SSH
