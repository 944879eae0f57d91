#include "ssh2/sshlib/PacketEncoder.h"

#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

namespace SSH {

PacketEncoder::PacketEncoder(Transport& transport, CryptoPP::BufferedTransformation* output)
    : m_transport(transport)
{
    Detach(output);
}

size_t PacketEncoder::Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking)
{
    if (!blocking)
        throw BlockingInputOnly("PacketEncoder");
    if (length)
        m_transport.m_outCompressor->Put(data, length);
    if (messageEnd) {
        if (m_transport.m_sendState == 0)
            EmitVersionLine();
        else
            EmitPacket();
    }
    return 0;
}

void PacketEncoder::EmitVersionLine()
{
    m_transport.m_outCompressor->AttachedTransformation()->TransferAllTo(*AttachedTransformation());
    AttachedTransformation()->Flush(true, -1, true);
}

void PacketEncoder::EmitPacket()
{
    Compressor& compressor = *m_transport.m_outCompressor;
    Cipher& cipher = *m_transport.m_outCipher;
    Mac& mac = *m_transport.m_outMac;
    CryptoPP::BufferedTransformation& payload = *compressor.AttachedTransformation();
    CryptoPP::BufferedTransformation& output = *AttachedTransformation();

    compressor.Flush(true);
    const uint32_t payloadLength = static_cast<uint32_t>(payload.MaxRetrievable());
    const uint32_t packetLength = m_transport.PacketSizeForPayload(payloadLength) - 4;
    const CryptoPP::byte paddingLength = static_cast<CryptoPP::byte>(packetLength - payloadLength - 1);
    CryptoPP::SecByteBlock padding(paddingLength);
    m_transport.m_rng.GenerateBlock(padding.data(), padding.size());

    const bool authenticated = mac.MacLength() != 0;
    if (authenticated) {
        mac.Detach(new CryptoPP::Redirector(output, CryptoPP::Redirector::DATA_ONLY));
        WriteUint32(mac, m_transport.m_outSequence);
        WriteUint32(mac, packetLength);
        WriteByte(mac, paddingLength);
        payload.CopyTo(mac);
    }
    cipher.Detach(new CryptoPP::Redirector(output, CryptoPP::Redirector::DATA_ONLY));
    WriteUint32(cipher, packetLength);
    WriteByte(cipher, paddingLength);
    payload.TransferTo(cipher);
    WriteRaw(cipher, padding.data(), padding.size());
    if (authenticated) {
        WriteRaw(mac, padding.data(), padding.size());
        mac.MessageEnd();
    }
    ++m_transport.m_outSequence;
}

} // namespace SSH
