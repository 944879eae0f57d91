// A network endpoint as the client names it: an IPv4 address or an unresolved DNS name, with a
// port, and the text forms used in messages.
#pragma once

#include <winsock2.h>

#include <string>
#include <vector>

class NetAddress {
public:
    enum Type : DWORD { NONE = 0, IP4 = 1, IP6 = 2, DNSNAME = 3 };

    // A dotted IPv4 address becomes IP4; any other text (255.255.255.255 included) a DNSNAME.
    NetAddress& SetHost(const char* text, DWORD port);
    NetAddress& SetIP4(DWORD hostOrderAddress, DWORD port);
    // The address in host byte order; 0xFFFFFFFF unless the type is IP4 with exactly 4 bytes.
    DWORD GetIP4() const;
    sockaddr_in ToSockaddr() const;

    std::string IP4Text() const;
    std::string DnsNameText() const;
    std::string Describe() const;

    DWORD m_type = NONE;
    std::vector<BYTE> m_data; // IP4: 4 bytes in network order; IP6: 16 bytes; DNSNAME: the name
    DWORD m_port = 0;         // host byte order; the low 16 bits are used
};
