// The connecting socket against local peers: direct connections, failures of each phase, the phase
// limit, and a test-only proxy that gives well-formed and hostile replies.
#include "testsupport/ssh/ConnectTestSupport.h"

namespace {

const char kBanner[] = "SSH-2.0-test\r\n";

using ConnectingSocketTest = WinsockFixture;

TEST_F(ConnectingSocketTest, DirectConnectionCarriesTheServersBytes)
{
    ScriptedPeer server({{0, "", kBanner}}, false);
    ConnectingSocket socket;
    socket.m_target.SetHost("127.0.0.1", server.port);
    ASSERT_TRUE(Drive(socket));
    ASSERT_EQ(socket.m_state, ConnectingSocket::CS_CONNECTED) << socket.m_errorText;
    EXPECT_EQ(ReadQueued(socket, sizeof kBanner - 1), kBanner);
    EXPECT_TRUE(socket.StartConnect());
    EXPECT_EQ(socket.m_state, ConnectingSocket::CS_FAILED); // a second start fails even a connected object
    EXPECT_EQ(socket.m_errorText, "StartConnect() cannot be called more than once on the same object");
    EXPECT_TRUE(socket.Advance());
}

TEST_F(ConnectingSocketTest, TargetByNameIsResolvedFirst)
{
    ScriptedPeer server({{0, "", kBanner}}, false);
    ConnectingSocket socket;
    socket.m_target.SetHost("localhost", server.port);
    EXPECT_FALSE(socket.StartConnect());
    EXPECT_EQ(socket.m_state, ConnectingSocket::CS_RESOLVING_CONNECTTO);
    ASSERT_TRUE(Drive(socket, 20000, true));
    ASSERT_EQ(socket.m_state, ConnectingSocket::CS_CONNECTED) << socket.m_errorText;
    EXPECT_EQ(std::memcmp(&socket.m_targetSockaddr, &socket.m_connectToSockaddr, sizeof(sockaddr_in)), 0);
}

// Attempts that end before any proxy exchange: the failed step, its error code and the start of its text.
TEST_F(ConnectingSocketTest, FailuresBeforeAnyProxyExchange)
{
    struct Case {
        const char* what;
        const char* host;
        u_short port;
        bool throughProxy; // a SOCKS5 proxy, the target resolved here
        const char* step;
        DWORD code;
        const char* textStart;
    };
    const Case cases[] = {
        {"port without a listener", "127.0.0.1", FreePort(), false, "Connect()", WSAECONNREFUSED, "Connect() failed: "},
        {"name that does not resolve", "no-such-host.invalid", 22, false, "Resolving connect-to address",
         WSAHOST_NOT_FOUND, "Error resolving connect-to address: gethostbyname() failed: "},
        {"target of a proxy that does not resolve", "no-such-host.invalid", 22, true,
         "Resolving target address (proxy address already resolved)", WSAHOST_NOT_FOUND, 
         "Error resolving target address (proxy address already resolved): gethostbyname() failed: "},
    };
    ScriptedPeer proxy({}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectingSocket socket;
        socket.m_target.SetHost(c.host, c.port);
        if (c.throughProxy) {
            socket.m_proxyAddress.SetHost("127.0.0.1", proxy.port);
            socket.m_proxyType = ConnectingSocket::PROXY_SOCKS5;
            socket.m_resolveLocally = true;
        }
        ASSERT_TRUE(Drive(socket));
        ASSERT_EQ(socket.m_state, ConnectingSocket::CS_FAILED);
        EXPECT_EQ(socket.m_failedStep, c.step);
        EXPECT_EQ(socket.m_errorCode, static_cast<DWORD>(c.code));
        EXPECT_EQ(socket.m_errorText.rfind(c.textStart, 0), 0u) << socket.m_errorText;
    }
}

TEST_F(ConnectingSocketTest, InvalidAddressTypesAreRefused)
{
    ConnectingSocket noTarget;
    EXPECT_TRUE(noTarget.StartConnect());
    EXPECT_EQ(noTarget.m_errorText, "StartConnect() - target address type must be IP4 or DNSNAME");
    ConnectingSocket badProxy;
    badProxy.m_target.SetHost("127.0.0.1", 22);
    badProxy.m_proxyAddress.m_type = NetAddress::IP6;
    EXPECT_TRUE(badProxy.StartConnect());
    EXPECT_EQ(badProxy.m_errorCode, 0x80070057u);
    EXPECT_EQ(badProxy.m_errorText, "StartConnect() - proxy address type must be IP4, DNSNAME, or NONE");
}

TEST_F(ConnectingSocketTest, ProxyThatNeverAnswersTimesOut)
{
    ScriptedPeer silent({}, false);
    ConnectingSocket socket;
    socket.m_target.SetHost("127.0.0.1", 22);
    socket.m_proxyAddress.SetHost("127.0.0.1", silent.port);
    socket.m_proxyType = ConnectingSocket::PROXY_HTTP;
    socket.m_phaseLimitSeconds = 1;
    ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(Drive(socket, 10000));
    EXPECT_GE(GetTickCount64() - start, 1000u);
    EXPECT_EQ(socket.m_failedStep, "Timeout check");
    EXPECT_EQ(socket.m_errorText, "Connection attempt timed out while negotiating with proxy server");
}

// One proxy exchange: what the test proxy answers and how the attempt must end.
struct ProxyCase {
    const char* name;
    DWORD type;
    const char* user;
    const char* password; // null: none
    std::vector<PeerStep> steps;
    bool closeAtEnd;
    DWORD state;
    const char* step;
    DWORD code;
    std::string text;
    std::string queuedAfter; // bytes of the server behind the final reply
};

std::string ByteString(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text.push_back(static_cast<char>(value));
    return text;
}

const std::string kSocks5Ok = ByteString({5, 0, 0, 1, 127, 0, 0, 1, 0, 22});

std::vector<ProxyCase> ProxyCases()
{
    const DWORD kFailed = ConnectingSocket::CS_FAILED;
    const DWORD kConnected = ConnectingSocket::CS_CONNECTED;
    return {
        {"Socks4Granted", 0, "", nullptr, {{9, "", ByteString({0, 90, 0, 0, 0, 0, 0, 0}) + "SSH"}}, false, kConnected, "", 0, "", "SSH"},
        {"Socks4ReplyInTwoParts", 0, "", nullptr, {{9, "", ByteString({0, 90, 0})}, {0, "", ByteString({0, 0, 0, 0, 0})}}, false, kConnected, "", 0, "", ""},
        {"Socks4BadVersion", 0, "", nullptr, {{9, "", ByteString({4, 90, 0, 0, 0, 0, 0, 0})}}, false, kFailed,
         "Reading SOCKS4 reply version", 0x80004001u, "SOCKS4 reply has unrecognized version (4)", ""},
        {"Socks4Rejected", 0, "", nullptr, {{9, "", ByteString({0, 91, 0, 0, 0, 0, 0, 0})}}, false, kFailed,
         "SOCKS4 connect request", 91, "SOCKS4 connect request failed: Request rejected or failed", ""},
        {"Socks4ReplyCutShort", 0, "", nullptr, {{9, "", ByteString({0, 90, 0})}}, true, kFailed, "Reading proxy reply",
         0x80004005u, "Proxy server closed the connection before its reply was complete", ""},
        {"Socks5NoAuth", 1, "", nullptr, {{3, "", ByteString({5, 0})}, {10, "", kSocks5Ok + "SSH"}}, false, kConnected, "", 0, "", "SSH"},
        // The proxy answers the greeting and the connect request at once and holds the connection.
        {"Socks5RepliesSentAhead", 1, "", nullptr, {{3, "", ByteString({5, 0}) + kSocks5Ok + "SSH"}}, false, kConnected, "", 0, "",
         "SSH"},
        {"Socks5ClosedAfterMethodReply", 1, "", nullptr, {{3, "", ByteString({5, 0})}}, true, kFailed, "Reading proxy reply",
         0x80004005u, "Proxy server closed the connection before its reply was complete", ""},
        {"Socks5UserPassword", 1, "user", "secret", {{4, "", ByteString({5, 2})}, {13, "", ByteString({1, 0})}, {10, "", kSocks5Ok}}, false,
         kConnected, "", 0, "", ""},
        {"Socks5AuthRefused", 1, "user", "wrong", {{4, "", ByteString({5, 2})}, {12, "", ByteString({1, 1})}}, false, kFailed,
         "Authenticating to SOCKS5 proxy server", 0x80004005u, "SOCKS5 proxy authentication failed with code 1", ""},
        {"Socks5DemandsUserWeLack", 1, "", nullptr, {{3, "", ByteString({5, 2})}}, false, kFailed, "SOCKS5 method negotiation",
         0x8000FFFFu, "SOCKS5 method negotiation failed - server demands username-password, but we don't have a username", ""},
        {"Socks5UserWithoutPassword", 1, "user", nullptr, {{4, "", ByteString({5, 2})}}, false, kFailed, "Authenticating to SOCKS server",
         0x80004005u, "Authentication is being used and no proxy password has been specified", ""},
        {"Socks5NoAcceptableMethod", 1, "", nullptr, {{3, "", ByteString({5, 255})}}, false, kFailed, "SOCKS5 method negotiation",
         0x80004005u, "SOCKS5 method negotiation failed - no matching authentication method", ""},
        {"Socks5BadVersion", 1, "", nullptr, {{3, "", ByteString({4, 0})}}, false, kFailed, "Reading SOCKS5 reply version",
         0x80004001u, "SOCKS5 reply has unrecognized version (4)", ""},
        {"Socks5ConnectRefused", 1, "", nullptr, {{3, "", ByteString({5, 0})}, {10, "", ByteString({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}, false,
         kFailed, "SOCKS5 connect request", 5, "SOCKS5 connect request failed: Connection refused", ""},
        {"Socks5EmptyBoundName", 1, "", nullptr, {{3, "", ByteString({5, 0})}, {10, "", ByteString({5, 0, 0, 3, 0, 0, 22})}}, false,
         kConnected, "", 0, "", ""},
        {"Socks5BadAddressType", 1, "", nullptr, {{3, "", ByteString({5, 0})}, {10, "", ByteString({5, 0, 0, 9, 0})}}, false, kFailed,
         "Reading address type in SOCKS5 connect reply", 0x80004001u, "SOCKS5 connect reply has unrecognized address type (9)", ""},
        {"HttpEstablished", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.1 200 Connection established\r\nVia: x\r\n\r\nSSH-2.0"}}, false,
         kConnected, "", 0, "", "SSH-2.0"},
        {"HttpShortestStatus", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.1 200\r\n\r\n"}}, false, kConnected, "", 0, "", ""},
        {"HttpProxyAuthRequired", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"}}, false,
         kFailed, "HTTP CONNECT request", 407, "HTTP CONNECT request failed: status 407, reason: Proxy Authentication Required", ""},
        {"HttpStatusLineTooShort", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.1 20\r\n"}}, false, kFailed,
         "Reading HTTP response", 0x80004005u, "Invalid HTTP response: status line too short", ""},
        // The proxy's port holds an SSH server.
        {"HttpAnsweredBySsh", 2, "", nullptr, {{0, "\r\n\r\n", "SSH-2.0-server\r\n"}}, false, kFailed,
         "Reading HTTP response", 0x80004005u, "Invalid HTTP response: unrecognized protocol name", ""},
        {"HttpStatusNotNumeric", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.1 2x0 OK\r\n"}}, false, kFailed,
         "Reading HTTP response", 0x80004005u, "Invalid HTTP response: status code not numeric", ""},
        {"HttpFourDigitStatus", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.1 2000\r\n"}}, false, kFailed, "Reading HTTP response",
         0x80004005u, "Invalid HTTP response: status code followed by unexpected character", ""},
        {"HttpVersion2", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/2.0 200 OK\r\n"}}, false, kFailed, "Reading HTTP response",
         0x80004005u, "Invalid HTTP response: unrecognized HTTP protocol version", ""},
        {"HttpEndlessHeaderLine", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'a')}}, false,
         kFailed, "Reading HTTP response", 0x80004005u, "Invalid HTTP response: line too long", ""},
        {"HttpEndlessHeaders", 2, "", nullptr, {{0, "\r\n\r\n", [] {
              std::string reply = "HTTP/1.1 200 OK\r\n";
              for (int i = 0; i < 200; ++i)
                  reply += "X: y\r\n";
              return reply;
          }()}}, false, kFailed, "Reading HTTP response", 0x80004005u, "Invalid HTTP response: too many header lines", ""},
        {"HttpReplyCutShort", 2, "", nullptr, {{0, "\r\n\r\n", "HTTP/1.1 200 OK\r\nVia"}}, true, kFailed, "Reading proxy reply",
         0x80004005u, "Proxy server closed the connection before its reply was complete", ""},
        {"HttpPasswordUndecryptable", 2, "user", "", {}, false, kFailed, "Decrypting proxy password", 0x80004005u,
         "Proxy password decryption failed: [Error] MAC check failed\n[Error] block damaged", ""},
    };
}

class ProxyReplies : public WinsockFixture, public testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyReplies, EndAsExpected)
{
    const ProxyCase& c = GetParam();
    ScriptedPeer proxy(c.steps, c.closeAtEnd);
    PlainSecret password(c.password ? c.password : "", c.password && !*c.password);
    ConnectingSocket socket;
    socket.m_target.SetHost("127.0.0.1", 22);
    socket.m_proxyAddress.SetHost("127.0.0.1", proxy.port);
    socket.m_proxyType = c.type;
    socket.m_proxyUser = c.user;
    socket.m_proxyPassword = c.password ? &password : nullptr;
    socket.m_phaseLimitSeconds = 60;
    ASSERT_TRUE(Drive(socket));
    ASSERT_EQ(socket.m_state, c.state) << socket.m_failedStep << ": " << socket.m_errorText;
    EXPECT_EQ(socket.m_failedStep, c.step);
    EXPECT_EQ(socket.m_errorCode, c.code);
    EXPECT_EQ(socket.m_errorText, c.text);
    if (c.state == ConnectingSocket::CS_CONNECTED) {
        EXPECT_EQ(ReadQueued(socket, c.queuedAfter.size()), c.queuedAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(TestProxy, ProxyReplies, testing::ValuesIn(ProxyCases()),
                         [](const testing::TestParamInfo<ProxyCase>& info) { return std::string(info.param.name); });

// The request bytes the proxy receives for each protocol.
TEST_F(ConnectingSocketTest, RequestsOnTheWire)
{
    struct Case {
        DWORD type;
        const char* user;
        const char* password;
        std::vector<PeerStep> steps;
        std::string expected;
    };
    const std::string longUser(300, 'u');
    const Case cases[] = {
        {0, "", nullptr, {{22, "", ByteString({0, 90, 0, 0, 0, 0, 0, 0})}},
         ByteString({4, 1, 0, 22, 0, 0, 0, 1, 0}) + "server.local" + ByteString({0})},
        {1, longUser.c_str(), "pw", {{4, "", ByteString({5, 2})}, {260, "", ByteString({1, 0})}, {19, "", kSocks5Ok}},
         ByteString({5, 2, 0, 2, 1, 255}) + std::string(255, 'u') + ByteString({2}) + "pw" + ByteString({5, 1, 0, 3, 12}) + "server.local" +
             ByteString({0, 22})},
        {2, "Aladdin", "open sesame", {{0, "\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\n"}},
         "CONNECT server.local:22 HTTP/1.0\r\nProxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n"},
        {2, "Aladdin", nullptr, {{0, "\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\n"}}, "CONNECT server.local:22 HTTP/1.0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        PlainSecret password(c.password ? c.password : "");
        ScriptedPeer proxy(c.steps, false);
        {
            ConnectingSocket socket;
            socket.m_target.SetHost("server.local", 22);
            socket.m_proxyAddress.SetHost("127.0.0.1", proxy.port);
            socket.m_proxyType = c.type;
            socket.m_proxyUser = c.user;
            socket.m_proxyPassword = c.password ? &password : nullptr;
            ASSERT_TRUE(Drive(socket));
            EXPECT_EQ(socket.m_state, ConnectingSocket::CS_CONNECTED) << socket.m_errorText;
        }
        EXPECT_EQ(proxy.Received(), c.expected) << "proxy type " << c.type;
    }
}

TEST_F(ConnectingSocketTest, HttpLineBreaksInHostOrUserAreRefused)
{
    for (const char* field : {"host", "user"}) {
        ScriptedPeer proxy({}, false);
        ConnectingSocket socket;
        socket.m_target.SetHost(std::string(field) == "host" ? "a\r\nX-Injected: 1" : "server.local", 22);
        socket.m_proxyUser = std::string(field) == "user" ? "u\nX-Injected: 1" : "";
        socket.m_proxyAddress.SetHost("127.0.0.1", proxy.port);
        socket.m_proxyType = ConnectingSocket::PROXY_HTTP;
        ASSERT_TRUE(Drive(socket));
        EXPECT_EQ(socket.m_failedStep, "HTTP CONNECT request");
        EXPECT_EQ(socket.m_errorCode, 0x80070057u);
        EXPECT_NE(socket.m_errorText.find("holds a line break"), std::string::npos) << socket.m_errorText;
        EXPECT_TRUE(proxy.Received().empty());
    }
}

} // namespace
