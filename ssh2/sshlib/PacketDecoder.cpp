/*
 * Collects received bytes and runs one decoding step after another until a step lacks input. While
 * the transport's receive state is 0 a step delivers one line. After that two steps alternate: one
 * decrypts the first cipher block to learn the packet's length, the other decrypts the remainder,
 * checks it and delivers the payload. m_packetState, m_decrypted and m_packetLength carry a partly
 * decrypted packet from one call to the next.
 */
#include "ssh2/sshlib/PacketDecoder.h"

#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"

#include "codec/BigEndian.h"

#include <cryptopp/filters.h>
#include <cryptopp/zinflate.h>

#include <algorithm>

namespace SSH {

namespace {

constexpr unsigned int kMinPacketBlockSize = 8;
constexpr CryptoPP::byte kMinPadding = 4;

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
        m_input.Append(data, length);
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

int PacketDecoder::MessageEndSignal() const
{
    // Put2 takes 0 as no message end and n as an end passed on n - 1 levels further, so a
    // propagation of 0 becomes 1, while -1 (unlimited) stays -1.
    return m_signalPropagation < 0 ? -1 : m_signalPropagation + 1;
}

bool PacketDecoder::DecodeLine()
{
    const CryptoPP::byte* head = m_input.Data();
    const size_t peeked = std::min(m_input.Size(), MaxVersionPhaseLine);
    const CryptoPP::byte* lineFeed = std::find(head, head + peeked, CryptoPP::byte('\n'));
    if (lineFeed == head + peeked) {
        // With fewer than 255 bytes the line feed may still arrive; 255 bytes without one can no
        // longer become an acceptable line.
        if (peeked >= MaxVersionPhaseLine)
            Disconnect(DisconnectProtocolError, "version info line too long");
        return false;
    }
    if (m_linesDelivered == MaxVersionPhaseLines)
        Disconnect(DisconnectProtocolError, "too many lines before version info");
    ++m_linesDelivered;
    const size_t lineLength = static_cast<size_t>(lineFeed - head + 1);
    CryptoPP::BufferedTransformation& output = *AttachedTransformation();
    WriteByte(output, 255);
    output.Put2(head, lineLength, MessageEndSignal(), true);
    m_input.Consume(lineLength);
    return true;
}

bool PacketDecoder::DecodeFirstBlock()
{
    Cipher& cipher = *m_transport.m_inCipher;
    const unsigned int blockSize = std::max(kMinPacketBlockSize, cipher.BlockSize());
    if (m_input.Size() < blockSize)
        return false;
    CryptoPP::byte* packet = m_input.Data();
    // Decryption overwrites the buffer and advances the cipher, so it must happen once per block;
    // m_packetState = 1 below keeps the next pass from repeating it.
    cipher.ProcessInPlace(packet, blockSize);
    const uint32_t packetLength = codec::LoadBigEndian32(packet);
    if (packetLength > MaxPacketLength)
        Disconnect(DisconnectProtocolError,
                   "packet length too large (" + std::to_string(packetLength) + "), may be decryption problem");
    // With blocks of 8 a length of 28 passes (28 + 4 = 32) and a length of 0 does not. A packet
    // therefore spans at least one block, and packetSize - m_decrypted cannot wrap around in the
    // next step.
    if ((packetLength + 4) % blockSize != 0)
        Disconnect(DisconnectProtocolError, "packet size not a multiple of cipher block size");
    m_packetLength = packetLength;
    m_decrypted = blockSize;
    m_packetState = 1;
    return true;
}

bool PacketDecoder::DecodeRestOfPacket()
{
    const size_t packetSize = size_t{4} + m_packetLength;
    // Read before delivery, because the receiver may install another MAC; the bytes consumed at
    // the end must match the MAC this packet came with.
    const unsigned int macLength = m_transport.m_inMac->MacLength();
    if (m_input.Size() < packetSize + macLength)
        return false;
    CryptoPP::byte* packet = m_input.Data();
    m_transport.m_inCipher->ProcessInPlace(packet + m_decrypted, packetSize - m_decrypted);
    // Recorded at once: should a check or the receiver throw and this step run again, nothing is
    // left to decrypt a second time.
    m_decrypted = static_cast<uint32_t>(packetSize);

    const CryptoPP::byte paddingLength = packet[4];
    if (paddingLength < kMinPadding)
        Disconnect(DisconnectProtocolError, "padding too short");
    // A length of 12 with 12 bytes of padding would make the payload length below wrap around; 11
    // bytes of padding leave an empty payload, which is allowed.
    if (m_packetLength < uint32_t{paddingLength} + 1)
        Disconnect(DisconnectProtocolError, "negative payload length");
    VerifyMac(packet, m_packetLength);
    DeliverPayload(packet + 5, m_packetLength - paddingLength - 1);
    ++m_transport.m_inSequence;
    m_packetState = 0;
    m_input.Consume(packetSize + macLength);
    return true;
}

void PacketDecoder::VerifyMac(const CryptoPP::byte* packet, uint32_t packetLength)
{
    Mac& mac = *m_transport.m_inMac;
    if (mac.MacLength() == 0)
        return;
    if (!mac.Check(m_transport.m_inSequence, packet, size_t{4} + packetLength, packet + 4 + packetLength))
        Disconnect(DisconnectMacError, "MAC check failed");
}

void PacketDecoder::DeliverPayload(const CryptoPP::byte* payload, uint32_t payloadLength)
{
    Compressor& decompressor = *m_transport.m_inCompressor;
    if (decompressor.PassesThrough()) {
        AttachedTransformation()->Put2(payload, payloadLength, MessageEndSignal(), true);
        return;
    }
    // DATA_ONLY keeps the decompressor's flushes and message ends from the sink, so the receiver
    // gets one message end, sent after the whole payload.
    decompressor.Detach(new CryptoPP::Redirector(m_payloadSink, CryptoPP::Redirector::DATA_ONLY));
    m_payloadSink.Reset();
    try {
        decompressor.Put(payload, payloadLength);
        decompressor.Flush(true, -1);
    } catch (const CryptoPP::Inflator::Err&) {
        Disconnect(DisconnectCompressionError, "decompression failed");
    } catch (const CryptoPP::HuffmanDecoder::Err&) {
        Disconnect(DisconnectCompressionError, "decompression failed");
    }
    AttachedTransformation()->MessageEnd(m_signalPropagation);
}

size_t PacketDecoder::PayloadSink::Put2(const CryptoPP::byte* data, size_t length, int, bool blocking)
{
    // Counted before the bytes are passed on, so the block that crosses the limit is not
    // delivered, though earlier blocks of the same payload already were.
    m_length += length;
    if (m_length > MaxPayloadLength)
        Disconnect(DisconnectCompressionError, "decompressed payload too large");
    return m_decoder.AttachedTransformation()->Put2(data, length, 0, blocking);
}

} // namespace SSH
