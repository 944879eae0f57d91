// Windows Sockets over POSIX sockets: start-up, connections, network events, lookups, options, the
// protocol catalogue and sockets made on its provider.
#include "winsock_test_support.h"

#include <ws2tcpip.h>

#include <cstring>
#include <string>

namespace {

// A plain TEST, not the fixture, because the fixture's SetUp would start Winsock. It relies on no
// start-up being in force, which holds as the fixture pairs each WSAStartup with a WSACleanup.
TEST(WinsockStart, SocketCallsFailBeforeStartup)
{
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    DWORD length = 0;
    EXPECT_EQ(WSAEnumProtocolsA(nullptr, nullptr, &length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    WSADATA data;
    // Version 1.0 is refused, so this start-up needs no matching WSACleanup.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
}

// Network order puts the most significant byte first in memory, whatever the host's order.
TEST(WinsockByteOrder, NetworkOrderIsTheMostSignificantByteFirstInMemory)
{
    // The values are copied out as bytes because comparing integers would not show the order in
    // memory. For 0x1234 the bytes must read 12, 34 on any host.
    const u_short shortValue = htons(0x1234);
    const ULONG longValue = htonl(0x01020304);
    unsigned char shortBytes[2], longBytes[4];
    std::memcpy(shortBytes, &shortValue, sizeof shortBytes);
    std::memcpy(longBytes, &longValue, sizeof longBytes);
    EXPECT_EQ(shortBytes[0], 0x12);
    EXPECT_EQ(shortBytes[1], 0x34);
    EXPECT_EQ(longBytes[0], 0x01);
    EXPECT_EQ(longBytes[3], 0x04);
    EXPECT_EQ(ntohs(shortValue), 0x1234);
    EXPECT_EQ(ntohl(longValue), 0x01020304u);
}

using Winsock = WinsockTest;

// 12345 is a number that no socket call here returned, so both calls must reject it by looking it
// up.
TEST_F(Winsock, UnknownSocketIsNotASocket)
{
    char byte = 0;
    EXPECT_EQ(send(static_cast<SOCKET>(12345), &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(static_cast<SOCKET>(12345)), SOCKET_ERROR);
}

TEST_F(Winsock, NonBlockingConnectReportsItsEndThroughTheSelectedEvent)
{
    LoopbackListener listener;
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    HANDLE event = WSACreateEvent();
    // Selecting events also makes the socket non-blocking, and doing it before connect ensures
    // that the end of the connection is recorded.
    ASSERT_EQ(WSAEventSelect(client, event, FD_CONNECT), 0);
    sockaddr_in address = Loopback(listener.port);
    // A loopback connection may complete at once or still be under way; both are accepted, and the
    // event must come in either case.
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    ASSERT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    WSANETWORKEVENTS events{};
    // Reading the events clears the record and resets the event object passed in, which the
    // zero-length wait below depends on.
    ASSERT_EQ(WSAEnumNetworkEvents(client, event, &events), 0);
    EXPECT_EQ(events.lNetworkEvents, FD_CONNECT);
    EXPECT_EQ(events.iErrorCode[FD_CONNECT_BIT], 0);
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)); // reset, reported once
    closesocket(client);
    WSACloseEvent(event);
}

TEST_F(Winsock, ConnectToAPortWithoutListenerIsRefused)
{
    // The inner scope lets the system pick a free port and then closes the listener, leaving a
    // port number on which nothing listens.
    u_short port;
    {
        LoopbackListener closedAgain;
        port = closedAgain.port;
    }
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    HANDLE event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(client, event, FD_CONNECT), 0);
    sockaddr_in address = Loopback(port);
    int result = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The refusal can arrive in two ways: later, as the error code stored with FD_CONNECT, or
    // straight from connect. Both must give WSAECONNREFUSED.
    if (result != 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
        ASSERT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
        WSANETWORKEVENTS events{};
        ASSERT_EQ(WSAEnumNetworkEvents(client, event, &events), 0);
        EXPECT_EQ(events.lNetworkEvents, FD_CONNECT);
        EXPECT_EQ(events.iErrorCode[FD_CONNECT_BIT], WSAECONNREFUSED);
    } else {
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    }
    closesocket(client);
    WSACloseEvent(event);
}

TEST_F(Winsock, ReadAndCloseEventsAndTheBytesBetween)
{
    LoopbackPair pair;
    HANDLE event = WSACreateEvent();
    ASSERT_EQ(WSAEventSelect(pair.client, event, FD_READ | FD_CLOSE), 0);
    // Nothing has been sent yet, so the event must stay unset; a short wait is enough to show
    // that.
    EXPECT_EQ(WaitForSingleObject(event, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_EQ(send(pair.server, "hello", 5, 0), 5);
    ASSERT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    WSANETWORKEVENTS events{};
    ASSERT_EQ(WSAEnumNetworkEvents(pair.client, event, &events), 0);
    EXPECT_EQ(events.lNetworkEvents, FD_READ);
    // Eight zeroed bytes leave a terminator behind the five received, so the buffer can be
    // compared as a string.
    char text[8] = {};
    EXPECT_EQ(recv(pair.client, text, sizeof text, 0), 5);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(recv(pair.client, text, sizeof text, 0), SOCKET_ERROR); // non-blocking once selected
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    closesocket(pair.server);
    // Marks the server side as closed, so that the pair's destructor does not close the same
    // handle a second time.
    pair.server = INVALID_SOCKET;
    ASSERT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    ASSERT_EQ(WSAEnumNetworkEvents(pair.client, event, &events), 0);
    // The five bytes were read before the peer closed, so FD_CLOSE comes alone, without FD_READ.
    // An error code of 0 means an orderly close, and recv then returns 0 instead of failing.
    EXPECT_EQ(events.lNetworkEvents, FD_CLOSE);
    EXPECT_EQ(events.iErrorCode[FD_CLOSE_BIT], 0);
    EXPECT_EQ(recv(pair.client, text, sizeof text, 0), 0);
    // Blocking mode cannot be restored while an event selection is active, so clearing FIONBIO is
    // refused.
    ULONG off = 0;
    EXPECT_EQ(ioctlsocket(pair.client, static_cast<LONG>(FIONBIO), &off), SOCKET_ERROR); // still selected
    WSACloseEvent(event);
}

TEST_F(Winsock, SendToAClosedPeerFailsWithoutASignal)
{
    LoopbackPair pair;
    closesocket(pair.server);
    pair.server = INVALID_SOCKET;
    int result = 0;
    // The first send to a closed peer can still succeed, because the reset comes back only after
    // the data has gone out. The loop therefore repeats for up to 100 rounds of 5 ms, about half a
    // second. On POSIX a later write could raise SIGPIPE and end the process; reaching the checks
    // below shows that it did not.
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) {
        result = send(pair.client, "x", 1, 0);
        Sleep(5);
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST_F(Winsock, NoDelayOptionRoundTrips)
{
    LoopbackPair pair;
    int value = 1;
    ASSERT_EQ(setsockopt(pair.client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&value), sizeof value), 0);
    // Cleared before reading back, so the 1 expected below must have been written by getsockopt.
    value = 0;
    int length = sizeof value;
    ASSERT_EQ(getsockopt(pair.client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&value), &length), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(setsockopt(pair.client, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&value), sizeof value), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
}

TEST_F(Winsock, DottedAddressesParseAndPrint)
{
    struct Case {
        const char* text;
        ULONG hostOrder;
    };
    const Case cases[] = {
        {"10.1.2.3", 0x0A010203u},
        {"127.0.0.1", 0x7F000001u},
        {"255.255.255.255", INADDR_NONE}, // indistinguishable from a failure, as on Windows
        {"host.example", INADDR_NONE},
        {"1.2.3.256", INADDR_NONE},
        {"", INADDR_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ntohl(inet_addr(c.text)), c.hostOrder) << c.text;
    in_addr address{};
    address.s_addr = inet_addr("192.168.10.200");
    EXPECT_STREQ(inet_ntoa(address), "192.168.10.200");
}

TEST_F(Winsock, HostLookups)
{
    hostent* host = gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->h_length, 4);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    ULONG first;
    // The list holds raw address bytes in network order; copying them avoids assuming that they
    // are aligned for a ULONG.
    std::memcpy(&first, host->h_addr_list[0], 4);
    EXPECT_EQ(ntohl(first), INADDR_LOOPBACK);
    // The top-level name "invalid" is reserved and does not resolve, so the failure does not
    // depend on the network.
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);

    ADDRINFOA hints{};
    hints.ai_family = AF_INET;
    PADDRINFOA found = nullptr;
    // A numeric host and a numeric service need no lookup; the port comes back in network order
    // inside the address.
    ASSERT_EQ(getaddrinfo("127.0.0.1", "2222", &hints, &found), 0);
    ASSERT_NE(found, nullptr);
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    EXPECT_EQ(ntohs(address->sin_port), 2222);
    EXPECT_EQ(ntohl(address->sin_addr.s_addr), INADDR_LOOPBACK);
    freeaddrinfo(found);
    EXPECT_EQ(getaddrinfo("no-such-host.invalid", nullptr, &hints, &found), WSAHOST_NOT_FOUND);
    // 70000 does not fit a 16-bit port, whose highest value is 65535, so the service is refused
    // although the address is good.
    EXPECT_EQ(getaddrinfo("127.0.0.1", "70000", &hints, &found), WSATYPE_NOT_FOUND);
}

// The catalogue's size is asked with no buffer (WSAENOBUFS and the size), then read: one entry of
// 372 bytes, the base provider of IPv4 TCP; a protocol list narrows it.
TEST_F(Winsock, ProtocolCatalogueHoldsTheTcpProvider)
{
    static_assert(sizeof(WSAPROTOCOL_INFOA) == 372);
    DWORD length = 0;
    EXPECT_EQ(WSAEnumProtocolsA(nullptr, nullptr, &length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
    EXPECT_EQ(length, 372u);
    WSAPROTOCOL_INFOA entries[2] = {};
    // One byte too few must fail just like no buffer at all, and the length is overwritten with
    // the full size needed.
    length = 371;
    EXPECT_EQ(WSAEnumProtocolsA(nullptr, entries, &length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
    EXPECT_EQ(length, 372u);
    // There is room for two entries, 744 bytes, yet the count returned is 1. The array was zeroed,
    // so the second entry's id shows whether anything was written past the first.
    length = sizeof entries;
    ASSERT_EQ(WSAEnumProtocolsA(nullptr, entries, &length), 1);
    const WSAPROTOCOL_INFOA& tcp = entries[0];
    EXPECT_EQ(tcp.iAddressFamily, AF_INET);
    EXPECT_EQ(tcp.iSocketType, SOCK_STREAM);
    EXPECT_EQ(tcp.iProtocol, IPPROTO_TCP);
    EXPECT_EQ(tcp.ProtocolChain.ChainLen, BASE_PROTOCOL);
    const GUID baseTcp = {0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}};
    EXPECT_EQ(std::memcmp(&tcp.ProviderId, &baseTcp, sizeof baseTcp), 0);
    EXPECT_EQ(entries[1].dwCatalogEntryId, 0u); // beyond the entries nothing is written

    // Protocol lists end with a zero.
    INT tcpOnly[] = {IPPROTO_TCP, 0};
    INT udpOnly[] = {IPPROTO_UDP, 0};
    EXPECT_EQ(WSAEnumProtocolsA(tcpOnly, entries, &length), 1);
    // No entry matches UDP, so no space is needed: a null buffer with length 0 succeeds with a
    // count of 0, where the unfiltered call failed with WSAENOBUFS.
    length = 0;
    EXPECT_EQ(WSAEnumProtocolsA(udpOnly, nullptr, &length), 0);
    EXPECT_EQ(length, 0u);
    // Without a length pointer the size can be neither read nor reported, so the error is
    // WSAEFAULT, not WSAENOBUFS.
    EXPECT_EQ(WSAEnumProtocolsA(nullptr, entries, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

// A socket made on the catalogue's entry, with the family, type and protocol taken from it, is a
// TCP socket like any other; what does not name the entry is refused.
TEST_F(Winsock, SocketOnTheCataloguesProvider)
{
    WSAPROTOCOL_INFOA tcp{};
    DWORD length = sizeof tcp;
    ASSERT_EQ(WSAEnumProtocolsA(nullptr, &tcp, &length), 1);
    LoopbackListener listener;
    const SOCKET s =
        WSASocketA(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &tcp, 0, WSA_FLAG_OVERLAPPED);
    ASSERT_NE(s, INVALID_SOCKET);
    sockaddr_in address = Loopback(listener.port);
    // The listener's backlog lets connect finish before accept is called, so one thread can play
    // both sides.
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const SOCKET server = accept(listener.s, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);
    ASSERT_EQ(send(s, "x", 1, 0), 1);
    char byte = 0;
    EXPECT_EQ(recv(server, &byte, 1, 0), 1);
    EXPECT_EQ(byte, 'x');
    closesocket(server);
    closesocket(s);

    // The catalogue holds a single entry, so an id one higher names none, even though every other
    // field is still right.
    WSAPROTOCOL_INFOA unknown = tcp;
    unknown.dwCatalogEntryId += 1;
    struct Case {
        const char* what;
        int af;
        WSAPROTOCOL_INFOA* info;
        GROUP group;
        DWORD flags;
    };
    // Each row spoils one part of the call that worked above: the entry's id, the entry itself,
    // the group or the flags. The two rows with flags of 0 are not refused for that, as the plain
    // socket below is also made with 0.
    const Case refused[] = {
        {"an entry the catalogue does not hold", FROM_PROTOCOL_INFO, &unknown, 0, WSA_FLAG_OVERLAPPED},
        {"values from no entry", FROM_PROTOCOL_INFO, nullptr, 0, 0},
        {"a socket group", FROM_PROTOCOL_INFO, &tcp, 1, 0},
        {"an unknown flag", FROM_PROTOCOL_INFO, &tcp, 0, 0x80},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(WSASocketA(c.af, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, c.info, c.group, c.flags), INVALID_SOCKET)
            << c.what;
        EXPECT_EQ(WSAGetLastError(), WSAEINVAL) << c.what;
    }
    // With no entry given, explicit family, type and protocol are enough.
    const SOCKET plain = WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
    EXPECT_NE(plain, INVALID_SOCKET);
    closesocket(plain);
}

} // namespace
