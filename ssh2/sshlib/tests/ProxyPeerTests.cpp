// Connections through real proxies started for the test on free loopback ports: a SOCKS5 proxy
// with and without user/password, a SOCKS4/SOCKS5 proxy, an HTTP CONNECT proxy with basic
// authentication and an SSH client's dynamic forwarding, each to a local target that greets.
#include "ssh2/sshlib/tests/ConnectTestSupport.h"

namespace {

const char kBanner[] = "SSH-2.0-target\r\n";

bool HaveProgram(const char* path) { return std::system(("test -x " + std::string(path)).c_str()) == 0; }

class RealProxy : public WinsockFixture {
protected:
    // Connects to the greeting target through the proxy; the attempt's final state.
    DWORD ConnectThrough(u_short proxyPort, DWORD type, const std::string& user = "", const char* password = nullptr,
                         const char* targetHost = "127.0.0.1")
    {
        ScriptedPeer target({{0, "", kBanner}}, false);
        PlainSecret secret(password ? password : "");
        ConnectingSocket socket;
        socket.m_target.SetHost(targetHost, target.port);
        socket.m_proxyAddress.SetHost("127.0.0.1", proxyPort);
        socket.m_proxyType = type;
        socket.m_proxyUser = user;
        socket.m_proxyPassword = password ? &secret : nullptr;
        socket.m_phaseLimitSeconds = 10;
        EXPECT_TRUE(Drive(socket));
        m_failedStep = socket.m_failedStep;
        m_errorText = socket.m_errorText;
        m_errorCode = socket.m_errorCode;
        if (socket.m_state == ConnectingSocket::CS_CONNECTED) {
            EXPECT_EQ(ReadQueued(socket, sizeof kBanner - 1), kBanner);
        }
        return socket.m_state;
    }

    std::string m_failedStep;
    std::string m_errorText;
    DWORD m_errorCode = 0;
};

TEST_F(RealProxy, Socks5WithoutAndWithCredentials)
{
    if (!HaveProgram("/usr/bin/microsocks"))
        GTEST_SKIP() << "microsocks is not installed";
    u_short open = FreePort();
    Daemon plain(MakeTempDir("ssh2net-msocks"), "exec /usr/bin/microsocks -i 127.0.0.1 -p " + std::to_string(open));
    ASSERT_TRUE(Daemon::WaitForPort(open));
    EXPECT_EQ(ConnectThrough(open, ConnectingSocket::PROXY_SOCKS5), ConnectingSocket::CS_CONNECTED) << m_errorText;

    u_short guarded = FreePort();
    Daemon withAuth(MakeTempDir("ssh2net-msocks"),
                    "exec /usr/bin/microsocks -i 127.0.0.1 -u tester -P right-pw -p " + std::to_string(guarded));
    ASSERT_TRUE(Daemon::WaitForPort(guarded));
    EXPECT_EQ(ConnectThrough(guarded, ConnectingSocket::PROXY_SOCKS5, "tester", "right-pw"), ConnectingSocket::CS_CONNECTED)
        << m_errorText;
    EXPECT_EQ(ConnectThrough(guarded, ConnectingSocket::PROXY_SOCKS5, "tester", "wrong-pw"), ConnectingSocket::CS_FAILED);
    EXPECT_EQ(m_failedStep, "Authenticating to SOCKS5 proxy server") << m_errorText;
    EXPECT_EQ(ConnectThrough(guarded, ConnectingSocket::PROXY_SOCKS5), ConnectingSocket::CS_FAILED);
    EXPECT_EQ(m_errorText, "SOCKS5 method negotiation failed - no matching authentication method");
}

TEST_F(RealProxy, HttpConnectWithBasicAuthentication)
{
    if (!HaveProgram("/usr/bin/tinyproxy"))
        GTEST_SKIP() << "tinyproxy is not installed";
    u_short port = FreePort();
    std::string dir = MakeTempDir("ssh2net-tinyproxy");
    WriteFile(dir + "/tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(port) +
                                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n"
                                           "BasicAuth tester right-pw\nLogLevel Critical\n");
    std::system(("chown -R nobody:nogroup " + dir).c_str());
    Daemon proxy(dir, "exec /usr/bin/tinyproxy -d -c " + dir + "/tinyproxy.conf");
    ASSERT_TRUE(Daemon::WaitForPort(port));
    EXPECT_EQ(ConnectThrough(port, ConnectingSocket::PROXY_HTTP, "tester", "right-pw"), ConnectingSocket::CS_CONNECTED)
        << m_errorText;
    EXPECT_EQ(ConnectThrough(port, ConnectingSocket::PROXY_HTTP, "tester", "wrong-pw"), ConnectingSocket::CS_FAILED);
    EXPECT_EQ(m_failedStep, "HTTP CONNECT request");
    EXPECT_EQ(m_errorCode, 401u) << m_errorText;
    EXPECT_EQ(ConnectThrough(port, ConnectingSocket::PROXY_HTTP), ConnectingSocket::CS_FAILED);
    EXPECT_EQ(m_errorCode, 407u) << m_errorText; // no credentials at all
}

TEST_F(RealProxy, Socks4AndSocks5ThroughDante)
{
    if (!HaveProgram("/usr/sbin/danted"))
        GTEST_SKIP() << "dante-server is not installed";
    u_short port = FreePort();
    std::string dir = MakeTempDir("ssh2net-dante");
    WriteFile(dir + "/danted.conf", "logoutput: " + dir + "/danted.log\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                                        "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                                        "user.privileged: root\nuser.unprivileged: nobody\n"
                                        "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                        "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n");
    Daemon proxy(dir, "exec /usr/sbin/danted -f " + dir + "/danted.conf -p " + dir + "/danted.pid");
    ASSERT_TRUE(Daemon::WaitForPort(port));
    EXPECT_EQ(ConnectThrough(port, ConnectingSocket::PROXY_SOCKS4), ConnectingSocket::CS_CONNECTED) << m_errorText;
    EXPECT_EQ(ConnectThrough(port, ConnectingSocket::PROXY_SOCKS5), ConnectingSocket::CS_CONNECTED) << m_errorText;
    EXPECT_EQ(ConnectThrough(port, ConnectingSocket::PROXY_SOCKS5, "", nullptr, "localhost"), ConnectingSocket::CS_CONNECTED)
        << m_errorText;
}

TEST_F(RealProxy, SshDynamicForwarding)
{
    if (!HaveProgram("/usr/sbin/sshd") || !HaveProgram("/usr/bin/ssh"))
        GTEST_SKIP() << "the SSH server or client is not installed";
    u_short sshdPort = FreePort();
    std::string dir = MakeTempDir("ssh2net-sshd");
    std::system(("mkdir -p /run/sshd " + dir + "/authkeys && ssh-keygen -q -t ed25519 -N '' -f " + dir +
                 "/host_key && ssh-keygen -q -t ed25519 -N '' -f " + dir + "/id && cp " + dir + "/id.pub " + dir +
                 "/authkeys/$(id -un)")
                    .c_str());
    WriteFile(dir + "/sshd_config", "ListenAddress 127.0.0.1\nHostKey " + dir + "/host_key\nPidFile " + dir +
                                        "/sshd.pid\nUsePAM no\nStrictModes no\nAuthorizedKeysFile " + dir +
                                        "/authkeys/%u\nAllowTcpForwarding yes\n");
    Daemon sshd(dir, "exec /usr/sbin/sshd -D -f " + dir + "/sshd_config -p " + std::to_string(sshdPort) + " -E " + dir + "/sshd.log");
    ASSERT_TRUE(Daemon::WaitForPort(sshdPort));
    u_short socksPort = FreePort();
    std::string clientDir = MakeTempDir("ssh2net-sshd-client");
    Daemon client(clientDir, "exec /usr/bin/ssh -N -D 127.0.0.1:" + std::to_string(socksPort) + " -i " + dir +
                                 "/id -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -p " +
                                 std::to_string(sshdPort) + " $(id -un)@127.0.0.1");
    ASSERT_TRUE(Daemon::WaitForPort(socksPort));
    EXPECT_EQ(ConnectThrough(socksPort, ConnectingSocket::PROXY_SOCKS4), ConnectingSocket::CS_CONNECTED) << m_errorText;
    EXPECT_EQ(ConnectThrough(socksPort, ConnectingSocket::PROXY_SOCKS4, "", nullptr, "localhost"), ConnectingSocket::CS_CONNECTED)
        << m_errorText; // the name form
    EXPECT_EQ(ConnectThrough(socksPort, ConnectingSocket::PROXY_SOCKS5, "", nullptr, "localhost"), ConnectingSocket::CS_CONNECTED)
        << m_errorText;
}

} // namespace
