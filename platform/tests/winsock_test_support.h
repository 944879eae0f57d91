// Helpers of the Winsock and network-class tests: Winsock started for a test, and loopback
// listeners and connections on ports the system picks.
#pragma once

#include <winsock2.h>

#include <gtest/gtest.h>

class WinsockTest : public testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

inline sockaddr_in Loopback(u_short port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening socket on 127.0.0.1 and a free port.
struct LoopbackListener {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_short port = 0;
    LoopbackListener()
    {
        sockaddr_in address = Loopback(0);
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(s, 8), 0);
        int length = sizeof address;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { closesocket(s); }
};

// A blocking client connected to the listener, and the accepted server side.
struct LoopbackPair {
    LoopbackListener listener;
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    SOCKET server = INVALID_SOCKET;
    LoopbackPair()
    {
        sockaddr_in address = Loopback(listener.port);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        server = accept(listener.s, nullptr, nullptr);
        EXPECT_NE(server, INVALID_SOCKET);
    }
    ~LoopbackPair()
    {
        closesocket(client);
        if (server != INVALID_SOCKET)
            closesocket(server);
    }
};
