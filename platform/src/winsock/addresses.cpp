// inet_addr, inet_ntoa and the byte-order helpers.
#include "winsock/net_posix.h"

#include <winsock2.h>

#include <cstdio>

ULONG WSAAPI inet_addr(const char* cp)
{
    std::uint32_t address = 0;
    if (!cp || !platform::posix::ParseIp4(cp, address))
        return INADDR_NONE;
    return address;
}

char* WSAAPI inet_ntoa(in_addr in)
{
    thread_local char text[16];
    const auto& bytes = in.S_un.S_un_b;
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes.s_b1, bytes.s_b2, bytes.s_b3, bytes.s_b4);
    return text;
}

u_short WSAAPI htons(u_short hostshort) { return static_cast<u_short>((hostshort >> 8) | (hostshort << 8)); }
u_short WSAAPI ntohs(u_short netshort) { return htons(netshort); }
ULONG WSAAPI htonl(ULONG hostlong) { return __builtin_bswap32(hostlong); }
ULONG WSAAPI ntohl(ULONG netlong) { return htonl(netlong); }
