// The protocol catalogue and sockets made on its providers: one entry, the base provider of IPv4 TCP.
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

#include <cstring>

namespace platform {
namespace {

// Describes a single TCP provider and opens sockets from that description. WSAEnumProtocolsA
// copies matching entries to the caller, who can pass one to WSASocketA; that call finds it in the
// table again and takes the socket parameters from there. The table is built once during static
// initialisation and is constant afterwards, so reading it needs no lock.
WSAPROTOCOL_INFOA TcpEntry()
{
    WSAPROTOCOL_INFOA entry{};
    entry.dwServiceFlags1 = XP1_GUARANTEED_DELIVERY | XP1_GUARANTEED_ORDER | XP1_GRACEFUL_CLOSE;
    entry.ProviderId = {0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};
    entry.dwCatalogEntryId = 1001;
    entry.ProtocolChain.ChainLen = BASE_PROTOCOL;
    entry.iVersion = 2;
    entry.iAddressFamily = AF_INET;
    entry.iMaxSockAddr = sizeof(sockaddr_in);
    entry.iMinSockAddr = sizeof(sockaddr_in);
    entry.iSocketType = SOCK_STREAM;
    entry.iProtocol = IPPROTO_TCP;
    entry.iNetworkByteOrder = BIGENDIAN;
    entry.iSecurityScheme = SECURITY_PROTOCOL_NONE;
    std::strcpy(entry.szProtocol, "TCP/IP");
    return entry;
}

const WSAPROTOCOL_INFOA kCatalogue[] = {TcpEntry()};

// A null list matches every entry. Otherwise 0 ends the list: {6, 0} matches TCP, whose number is
// 6, and a list holding just 0 matches nothing.
bool Listed(const WSAPROTOCOL_INFOA& entry, const INT* protocols)
{
    if (!protocols)
        return true;
    for (; *protocols != 0; ++protocols)
        if (*protocols == entry.iProtocol)
            return true;
    return false;
}

// Both the catalogue number and the provider GUID must match; other fields are ignored. The result
// points into the static table and must not be freed.
const WSAPROTOCOL_INFOA* CatalogueEntry(const WSAPROTOCOL_INFOA& info)
{
    for (const WSAPROTOCOL_INFOA& entry : kCatalogue)
        if (entry.dwCatalogEntryId == info.dwCatalogEntryId &&
            std::memcmp(&entry.ProviderId, &info.ProviderId, sizeof entry.ProviderId) == 0)
            return &entry;
    return nullptr;
}

// An explicit value wins over the entry; only the FROM_PROTOCOL_INFO placeholder is replaced.
int FromEntry(int value, int entryValue) { return value == FROM_PROTOCOL_INFO ? entryValue : value; }

} // namespace
} // namespace platform

using namespace platform;

int WSAAPI WSAEnumProtocolsA(LPINT lpiProtocols, LPWSAPROTOCOL_INFOA lpProtocolBuffer, LPDWORD lpdwBufferLength)
{
    if (!SocketsStarted())
        return Fail(WSANOTINITIALISED, SOCKET_ERROR);
    if (!lpdwBufferLength)
        return Fail(WSAEFAULT, SOCKET_ERROR);
    DWORD count = 0;
    // Matches are counted before copying, so the buffer is written only when the whole result
    // fits.
    for (const WSAPROTOCOL_INFOA& entry : kCatalogue)
        count += Listed(entry, lpiProtocols) ? 1 : 0;
    const DWORD needed = count * static_cast<DWORD>(sizeof(WSAPROTOCOL_INFOA));
    // A null buffer with length 0 thus serves as a size query. If nothing matches, 0 bytes are
    // needed and even a null buffer succeeds with a count of 0.
    if (*lpdwBufferLength < needed || (!lpProtocolBuffer && needed > 0)) {
        *lpdwBufferLength = needed;
        return Fail(WSAENOBUFS, SOCKET_ERROR);
    }
    WSAPROTOCOL_INFOA* next = lpProtocolBuffer;
    for (const WSAPROTOCOL_INFOA& entry : kCatalogue)
        if (Listed(entry, lpiProtocols))
            *next++ = entry;
    return static_cast<int>(count);
}

SOCKET WSAAPI WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA lpProtocolInfo, GROUP g, DWORD dwFlags)
{
    if (!SocketsStarted())
        return Fail(WSANOTINITIALISED, INVALID_SOCKET);
    // The overlapped flag is accepted but changes nothing below; groups and other flags are
    // refused.
    if (g != 0 || (dwFlags & ~static_cast<DWORD>(WSA_FLAG_OVERLAPPED)) != 0)
        return Fail(WSAEINVAL, INVALID_SOCKET);
    if (lpProtocolInfo) {
        const WSAPROTOCOL_INFOA* entry = CatalogueEntry(*lpProtocolInfo);
        if (!entry)
            return Fail(WSAEINVAL, INVALID_SOCKET);
        // Values come from the table's entry, so edits to these fields in the caller's copy have
        // no effect.
        af = FromEntry(af, entry->iAddressFamily);
        type = FromEntry(type, entry->iSocketType);
        protocol = FromEntry(protocol, entry->iProtocol);
    } else if (af == FROM_PROTOCOL_INFO || type == FROM_PROTOCOL_INFO || protocol == FROM_PROTOCOL_INFO) {
        // A placeholder without an entry has nothing to be resolved from.
        return Fail(WSAEINVAL, INVALID_SOCKET);
    }
    return socket(af, type, protocol);
}
