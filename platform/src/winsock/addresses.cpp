// inet_addr, inet_ntoa and the byte-order helpers.
#include "winsock/net_posix.h"

#include "codec/BigEndian.h"

#include <winsock2.h>

#include <cstdio>
#include <cstring>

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

namespace {

// Network order is big-endian: a number in network order is the value whose bytes in memory are the
// number's, most significant first.
template <class Number, class Store>
Number InNetworkOrder(Number host, Store store)
{
    unsigned char bytes[sizeof(Number)];
    store(bytes, host);
    Number network;
    std::memcpy(&network, bytes, sizeof network);
    return network;
}

template <class Number, class Load>
Number InHostOrder(Number network, Load load)
{
    unsigned char bytes[sizeof(Number)];
    std::memcpy(bytes, &network, sizeof bytes);
    return static_cast<Number>(load(bytes));
}

} // namespace

u_short WSAAPI htons(u_short hostshort) { return InNetworkOrder(hostshort, codec::StoreBigEndian16); }
u_short WSAAPI ntohs(u_short netshort) { return InHostOrder(netshort, codec::LoadBigEndian16); }
ULONG WSAAPI htonl(ULONG hostlong) { return InNetworkOrder(hostlong, codec::StoreBigEndian32); }
ULONG WSAAPI ntohl(ULONG netlong) { return InHostOrder(netlong, codec::LoadBigEndian32); }
