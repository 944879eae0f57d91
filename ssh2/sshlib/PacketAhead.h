// A binary packet encrypted ahead: the packet the encoder would make next of a given payload,
// built by the encoder (PacketEncoder::PrepareAhead) with copies of its outgoing MAC and cipher
// and MACed and encrypted later on any thread, while the encoder goes on. The encoder puts it out
// in place of its own next packet when that has the same payload and no packet came between;
// otherwise it is dropped.
#pragma once

#include "ssh2/sshlib/Mac.h"
#include "ssh2/sshlib/TripleDesCbc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SSH {

class PacketAhead {
public:
    // packet: length, padding length, payload, padding and room for the MAC.
    PacketAhead(uint64_t packetNumber, uint32_t sequence, std::string payload, std::vector<CryptoPP::byte> packet,
                std::unique_ptr<Mac> mac, std::unique_ptr<TripleDesCbc> cipher);

    // MACs and encrypts the packet, as the encoder would; with no lock, once.
    void Encrypt();

    // The number of the encoder's packet it was made for.
    uint64_t Number() const { return m_packetNumber; }
    // Whether the encoder's packet numbered packetNumber, of that payload, is this one.
    bool Fits(uint64_t packetNumber, const CryptoPP::byte* payload, size_t length) const;
    // The packet as it goes on the wire, its MAC included.
    const std::vector<CryptoPP::byte>& Bytes() const { return m_packet; }
    // The cipher as it stands after the packet.
    const TripleDesCbc& Cipher() const { return *m_cipher; }

private:
    uint64_t m_packetNumber;
    uint32_t m_sequence;
    std::string m_payload;
    std::vector<CryptoPP::byte> m_packet;
    std::unique_ptr<Mac> m_mac;
    std::unique_ptr<TripleDesCbc> m_cipher;
    bool m_encrypted = false;
};

} // namespace SSH
