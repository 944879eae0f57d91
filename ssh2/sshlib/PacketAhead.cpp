/*
 * Signs and encrypts one prepared packet within its own buffer, and later tells whether it equals
 * the packet the encoder is about to make; until Encrypt has run, Fits answers false.
 */
#include "ssh2/sshlib/PacketAhead.h"

#include <cstring>

namespace SSH {

PacketAhead::PacketAhead(uint64_t packetNumber, uint32_t sequence, std::string payload,
                         std::vector<CryptoPP::byte> packet, std::unique_ptr<Mac> mac,
                         std::unique_ptr<TripleDesCbc> cipher)
    : m_packetNumber(packetNumber), m_sequence(sequence), m_payload(std::move(payload)), m_packet(std::move(packet)),
      m_mac(std::move(mac)), m_cipher(std::move(cipher))
{
}

void PacketAhead::Encrypt()
{
    if (m_encrypted)
        return;
    const size_t signedLength = m_packet.size() - m_mac->MacLength();
    CryptoPP::byte* packet = m_packet.data();
    // The MAC covers the plaintext, so it must be computed before the cipher overwrites that text
    // in place. The MAC bytes behind signedLength stay unencrypted.
    m_mac->Sign(m_sequence, packet, signedLength, packet + signedLength);
    m_cipher->ProcessData(packet, packet, signedLength);
    m_encrypted = true;
}

bool PacketAhead::Fits(uint64_t packetNumber, const CryptoPP::byte* payload, size_t length) const
{
    return m_encrypted && packetNumber == m_packetNumber && length == m_payload.size() &&
           std::memcmp(payload, m_payload.data(), length) == 0;
}

} // namespace SSH
