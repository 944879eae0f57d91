/*
 * Keeps one endpoint as a type, raw bytes and a port, filled from text or a number and read back
 * as a socket address or message text. SetHost hands numeric text to SetIP4 and keeps other text
 * unresolved as name bytes. The readers test the type before using the bytes, as the public fields
 * can be set separately.
 */
#include "foundation/NetAddress.h"

#include <cstring>

NetAddress& NetAddress::SetHost(const char* text, DWORD port)
{
    ULONG address = inet_addr(text);
    if (address != INADDR_NONE)
        return SetIP4(ntohl(address), port);
    m_type = DNSNAME;
    m_data.assign(text, text + std::strlen(text));
    m_port = port;
    return *this;
}

NetAddress& NetAddress::SetIP4(DWORD hostOrderAddress, DWORD port)
{
    m_type = IP4;
    ULONG network = htonl(hostOrderAddress);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&network);
    m_data.assign(bytes, bytes + 4);
    m_port = port;
    return *this;
}

DWORD NetAddress::GetIP4() const
{
    if (m_type != IP4 || m_data.size() != 4)
        return 0xFFFFFFFFu;
    ULONG network;
    std::memcpy(&network, m_data.data(), 4);
    return ntohl(network);
}

sockaddr_in NetAddress::ToSockaddr() const
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(m_port));
    // Needs type IP4: for another type GetIP4 gives 0xFFFFFFFF, which becomes 255.255.255.255.
    address.sin_addr.s_addr = htonl(GetIP4());
    return address;
}

std::string NetAddress::IP4Text() const
{
    if (m_type != IP4)
        return "(not an IP4 address)";
    if (m_data.size() != 4)
        return "(invalid IP4 data size " + std::to_string(m_data.size()) + ")";
    in_addr address{};
    std::memcpy(&address.s_addr, m_data.data(), 4);
    // inet_ntoa returns a buffer that Winsock reuses; the returned string is a copy.
    return inet_ntoa(address);
}

std::string NetAddress::DnsNameText() const
{
    if (m_type != DNSNAME)
        return "(not a DNS name)";
    return std::string(m_data.begin(), m_data.end());
}

std::string NetAddress::Describe() const
{
    switch (m_type) {
    case NONE:
        return "(no address)";
    case IP4:
        return IP4Text();
    case IP6:
        return "(IP6 address)";
    case DNSNAME:
        return DnsNameText();
    default:
        return "(unrecognized address type)";
    }
}
