/*
 * Converts the KEXINIT record to and from its wire form. Encode and Decode walk the same field
 * table, so writing and reading cannot disagree on the order of the lists. The per-direction
 * setters share one helper that applies a mask.
 */
#include "ssh2/sshlib/KexInitPacket.h"

#include "ssh2/sshlib/Wire.h"

namespace SSH {

namespace {

// The ten name-list fields in wire order.
template <typename Packet>
auto NameListFields(Packet& packet)
{
    // Pointers let the caller read or fill the packet's own strings; for a const packet they point
    // to const strings. Reordering them changes the wire format.
    return std::array{&packet.kexAlgorithms,
                      &packet.serverHostKeyAlgorithms,
                      &packet.encryptionClientToServer,
                      &packet.encryptionServerToClient,
                      &packet.macClientToServer,
                      &packet.macServerToClient,
                      &packet.compressionClientToServer,
                      &packet.compressionServerToClient,
                      &packet.languagesClientToServer,
                      &packet.languagesServerToClient};
}

void SetDirections(std::string& clientToServer, std::string& serverToClient, const std::string& list,
                   int directionMask)
{
    // Each bit is tested separately: mask 3 sets both lists, 1 only the first, and 0 leaves both
    // as they were.
    if (directionMask & DirectionMaskClientToServer)
        clientToServer = list;
    if (directionMask & DirectionMaskServerToClient)
        serverToClient = list;
}

} // namespace

void KexInitPacket::Encode(CryptoPP::BufferedTransformation& target) const
{
    WriteByte(target, MsgKexInit);
    // The cookie goes out as it stands, without a length, and is all zero unless the caller has
    // filled it.
    WriteRaw(target, cookie.data(), cookie.size());
    for (const std::string* list : NameListFields(*this))
        WriteString(target, *list);
    WriteBoolean(target, firstKexPacketFollows);
    WriteUint32(target, 0);
}

void KexInitPacket::Decode(CryptoPP::BufferedTransformation& source)
{
    ExpectMessageNumber(source, MsgKexInit);
    ReadRaw(source, cookie.data(), cookie.size());
    for (std::string* list : NameListFields(*this))
        ReadString(source, *list);
    ReadBoolean(source, firstKexPacketFollows);
    // Read so that the source ends up past the whole record.
    uint32_t reserved = 0;
    ReadUint32(source, reserved);
}

void KexInitPacket::SetEncryptionAlgorithms(const std::string& list, int directionMask)
{
    SetDirections(encryptionClientToServer, encryptionServerToClient, list, directionMask);
}

void KexInitPacket::SetMacAlgorithms(const std::string& list, int directionMask)
{
    SetDirections(macClientToServer, macServerToClient, list, directionMask);
}

void KexInitPacket::SetCompressionAlgorithms(const std::string& list, int directionMask)
{
    SetDirections(compressionClientToServer, compressionServerToClient, list, directionMask);
}

} // namespace SSH
