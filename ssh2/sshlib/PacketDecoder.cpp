#include "ssh2/sshlib/PacketDecoder.h"

#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>
#include <cryptopp/zinflate.h>

#include <algorithm>

namespace SSH {

namespace {

constexpr unsigned int kMinPacketBlockSize = 8;
constexpr CryptoPP::byte kMinPadding = 4;

void RedirectOutput(CryptoPP::Filter& stage, CryptoPP::BufferedTransformation& target)
{
    stage.Detach(new CryptoPP::Redirector(target, CryptoPP::Redirector::DATA_ONLY));
}

} // namespace

PacketDecoder::PacketDecoder(Transport& transport, CryptoPP::BufferedTransformation* output)
    : m_transport(transport), m_payloadSink(*this)
{
    Detach(output);
}

size_t PacketDecoder::Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking)
{
    if (!blocking)
        throw BlockingInputOnly("PacketDecoder");
    if (length) {
        m_input.Put(data, length);
        for (;;) {
            const bool progressed = m_transport.m_receiveState == 0 ? DecodeLine()
                                    : m_packetState == 0            ? DecodeFirstBlock()
                                                                    : DecodeRestOfPacket();
            if (!progressed)
                break;
        }
    }
    if (messageEnd && m_signalPropagation != 0)
        AttachedTransformation()->MessageSeriesEnd(m_signalPropagation - 1);
    return 0;
}

bool PacketDecoder::DecodeLine()
{
    CryptoPP::byte head[MaxVersionPhaseLine];
    const size_t peeked = m_input.Peek(head, sizeof(head));
    const CryptoPP::byte* lineFeed = std::find(head, head + peeked, CryptoPP::byte('\n'));
    if (lineFeed == head + peeked) {
        if (peeked >= MaxVersionPhaseLine)
            Disconnect(DisconnectProtocolError, "version info line too long");
        return false;
    }
    if (m_linesDelivered == MaxVersionPhaseLines)
        Disconnect(DisconnectProtocolError, "too many lines before version info");
    ++m_linesDelivered;
    CryptoPP::BufferedTransformation& output = *AttachedTransformation();
    WriteByte(output, 255);
    m_input.TransferTo(output, static_cast<CryptoPP::lword>(lineFeed - head + 1));
    output.MessageEnd(m_signalPropagation);
    return true;
}

bool PacketDecoder::DecodeFirstBlock()
{
    Cipher& cipher = *m_transport.m_inCipher;
    const unsigned int blockSize = std::max(kMinPacketBlockSize, cipher.BlockSize());
    if (m_input.CurrentSize() < blockSize)
        return false;
    RedirectOutput(cipher, m_packet);
    m_input.TransferTo(cipher, blockSize);
    uint32_t packetLength = 0;
    ReadUint32(m_packet, packetLength);
    if (packetLength > MaxPacketLength)
        Disconnect(DisconnectProtocolError,
                   "packet length too large (" + std::to_string(packetLength) + "), may be decryption problem");
    if ((packetLength + 4) % blockSize != 0)
        Disconnect(DisconnectProtocolError, "packet size not a multiple of cipher block size");
    m_remaining = packetLength + 4 - blockSize;
    m_packetState = 1;
    return true;
}

bool PacketDecoder::DecodeRestOfPacket()
{
    Cipher& cipher = *m_transport.m_inCipher;
    const uint32_t moved = static_cast<uint32_t>(std::min<CryptoPP::lword>(m_remaining, m_input.CurrentSize()));
    m_input.TransferTo(cipher, moved);
    m_remaining -= moved;
    if (m_remaining != 0 || m_input.CurrentSize() < m_transport.m_inMac->MacLength())
        return false;

    const uint32_t packetLength = static_cast<uint32_t>(m_packet.CurrentSize());
    CryptoPP::byte paddingLength = 0;
    ReadByte(m_packet, paddingLength);
    if (paddingLength < kMinPadding)
        Disconnect(DisconnectProtocolError, "padding too short");
    if (packetLength < uint32_t{paddingLength} + 1)
        Disconnect(DisconnectProtocolError, "negative payload length");
    VerifyMac(packetLength, paddingLength);
    DeliverPayload(packetLength - paddingLength - 1);
    ++m_transport.m_inSequence;
    m_packetState = 0;
    return true;
}

void PacketDecoder::VerifyMac(uint32_t packetLength, CryptoPP::byte paddingLength)
{
    Mac& mac = *m_transport.m_inMac;
    if (mac.MacLength() == 0)
        return;
    m_input.TransferTo(mac, mac.MacLength());
    WriteUint32(mac, m_transport.m_inSequence);
    WriteUint32(mac, packetLength);
    WriteByte(mac, paddingLength);
    m_packet.CopyTo(mac);
    mac.MessageEnd();
    if (!mac.Verified())
        Disconnect(DisconnectMacError, "MAC check failed");
}

void PacketDecoder::DeliverPayload(uint32_t payloadLength)
{
    Compressor& decompressor = *m_transport.m_inCompressor;
    RedirectOutput(decompressor, m_payloadSink);
    m_payloadSink.Reset();
    try {
        m_packet.TransferTo(decompressor, payloadLength);
        decompressor.Flush(true, -1);
    } catch (const CryptoPP::Inflator::Err&) {
        Disconnect(DisconnectCompressionError, "decompression failed");
    } catch (const CryptoPP::HuffmanDecoder::Err&) {
        Disconnect(DisconnectCompressionError, "decompression failed");
    }
    m_packet.Clear();
    AttachedTransformation()->MessageEnd(m_signalPropagation);
}

size_t PacketDecoder::PayloadSink::Put2(const CryptoPP::byte* data, size_t length, int, bool blocking)
{
    m_length += length;
    if (m_length > MaxPayloadLength)
        Disconnect(DisconnectCompressionError, "decompressed payload too large");
    return m_decoder.AttachedTransformation()->Put2(data, length, 0, blocking);
}

} // namespace SSH
