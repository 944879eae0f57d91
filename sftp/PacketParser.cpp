// Cutting the server's bytes into SFTP packets and decoding each reply for its handler. A packet
// is parsed once all its bytes are buffered; a length above MaxPacketLength, a count the packet
// cannot hold, a field that runs past the end or bytes left over end the session.
#include "sftp/DravoManager.h"

#include "sftp/ListingLine.h"
#include "sftp/SftpConstants.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"

#include "codec/BigEndian.h"

#include <cryptopp/filters.h>

namespace SFTP {

namespace {

void ReadRest(CryptoPP::BufferedTransformation& packet, datavect<BYTE>& data)
{
    const size_t size = static_cast<size_t>(packet.MaxRetrievable());
    if (data.resize(static_cast<DWORD>(size)) != 0)
        throw std::bad_alloc();
    if (size != 0)
        packet.Get(data.begin(), size);
}

} // namespace

// Handles every complete packet in the queue and leaves a partial one for the next call. The
// length field is big-endian and does not count its own four bytes: a length of 9 takes 13 bytes
// from the queue.
bool DravoManager::ParsePacket()
{
    while (!m_broken && receiveQueue.Size() >= 4) {
        const CryptoPP::byte* bytes = receiveQueue.Data();
        const uint32_t length = codec::LoadBigEndian32(bytes);
        try {
            // Tested before the wait for the rest, so an oversized length fails on its four bytes
            // alone instead of letting the queue grow towards it.
            if (length > MaxPacketLength)
                throw ProtocolError("Invalid packet length.");
            if (receiveQueue.Size() - 4 < length)
                break;
            DispatchPacket(bytes + 4, length);
            // Consumed only after the dispatch, because the packet's bytes, and the DATA payload
            // passed to OnData, are used in place in the queue.
            receiveQueue.Consume(4 + static_cast<size_t>(length));
        } catch (const ProtocolError& e) {
            // Set before the error is handled, so the loop ends here and bytes that arrive later
            // are dropped below.
            m_broken = true;
            receiveQueue.Clear();
            HandleProtocolError(e.what());
        }
    }
    if (m_broken)
        receiveQueue.Clear();
    return false;
}

// Works in two phases: the whole packet is decoded and checked for left-over bytes first, and only
// then is one handler called. A malformed packet therefore reaches no handler.
void DravoManager::DispatchPacket(const CryptoPP::byte* bytes, uint32_t length)
{
    CryptoPP::StringStore packet(bytes, length);
    const uint32_t version = requestedVersion;
    uint8_t type = 0;
    uint32_t id = 0;
    // The decoded fields of whichever reply this is.
    ExtensionPairs extensions;
    uint32_t code = 0;
    std::string text1;
    std::string text2;
    datavect<BYTE> data;
    const CryptoPP::byte* payload = nullptr; // DATA: the bytes in place
    uint32_t payloadLength = 0;
    std::vector<RawNameEntry> entries;
    FileAttributes attributes;
    try {
        SSH::ReadByte(packet, type);
        if (type == FXP_VERSION) {
            SSH::ReadUint32(packet, code);
            // VERSION carries no request id. The pairs have no count, so they are read until the
            // packet is used up.
            while (packet.AnyRetrievable()) {
                extensions.emplace_back();
                SSH::ReadString(packet, extensions.back().first);
                SSH::ReadString(packet, extensions.back().second);
            }
        } else {
            SSH::ReadUint32(packet, id);
            switch (type) {
            case FXP_STATUS:
                SSH::ReadUint32(packet, code);
                // Below version 3 a STATUS ends after its code, and both texts stay empty.
                if (version >= 3) {
                    SSH::ReadString(packet, text1);
                    SSH::ReadString(packet, text2);
                }
                break;
            case FXP_HANDLE:
                SSH::ReadString(packet, text1);
                break;
            case FXP_DATA:
                SSH::ReadUint32(packet, payloadLength);
                if (payloadLength > packet.MaxRetrievable())
                    throw ProtocolError("Unexpected end of packet.");
                // Must be computed before the Skip. For 100 data bytes the packet length is 109;
                // type, id and count took 9, so 100 remain and the payload starts at offset 9.
                payload = bytes + (length - packet.MaxRetrievable());
                packet.Skip(payloadLength);
                break;
            case FXP_NAME: {
                uint32_t count = 0;
                SSH::ReadUint32(packet, count);
                // The count comes from the server. Bounding it by the entries the remaining bytes
                // could hold keeps the resize below from allocating for a number the packet cannot
                // back up.
                if (count > packet.MaxRetrievable() / MinNameEntryBytes(version))
                    throw ProtocolError("Unexpected end of packet.");
                entries.resize(count);
                for (RawNameEntry& entry : entries) {
                    DecodeNameEntry(packet, entry, version);
                    // Attributes carry no type field before version 4, so the type has to come
                    // from the long name.
                    if (version < 4)
                        entry.attrs.type = TypeFromLongName(entry);
                }
                break;
            }
            case FXP_ATTRS:
                DecodeAttributes(packet, attributes, version);
                break;
            case FXP_EXTENDED_REPLY:
                // The layout depends on the extension that was asked for, so the bytes are kept
                // raw. Taking all of them also satisfies the check for left-over data.
                ReadRest(packet, data);
                break;
            default:
                throw ProtocolError("Invalid packet type.");
            }
        }
    } catch (const SSH::CauseToDisconnect&) {
        // Turned into the one exception type that ParsePacket catches to end the session.
        throw ProtocolError("Unexpected end of packet.");
    }
    if (packet.AnyRetrievable())
        throw ProtocolError("Unexpected packet data.");

    switch (type) {
    case FXP_VERSION:
        OnVersion(code, extensions);
        break;
    case FXP_STATUS:
        OnStatus(id, code, text1, text2);
        break;
    case FXP_HANDLE:
        OnHandle(id, text1);
        break;
    case FXP_DATA:
        OnData(id, payload, payloadLength);
        break;
    case FXP_NAME:
        OnName(id, entries);
        break;
    case FXP_ATTRS:
        OnAttrs(id, attributes);
        break;
    // Only EXTENDED_REPLY gets here; the decoding switch has refused every other type.
    default:
        OnExtendedReply(id, data);
        break;
    }
}

} // namespace SFTP
