// Connections through real proxies (microsocks, dante, tinyproxy) started on free loopback ports
// and configured only by a proxy settings record in the test registry.
#include "clientcfg/tests/ProxyRecordWriter.h"
#include "clientcfg/tests/RegistryFileOverride.h"

#include "testsupport/ssh/ConnectTestSupport.h"

namespace {

using testsupport::MakeTempTree;
using testsupport::WriteFile;

// The array holds 16 characters and a terminating null, so comparisons use sizeof minus 1.
const char kBanner[] = "SSH-2.0-target\r\n";

// Gives each test its own registry file in a temporary tree, so the stored proxy record cannot
// reach another test. ConnectWith leaves its side results in m_proxied and m_failure, which
// describe the latest call only.
class RegistryProxy : public WinsockFixture {
protected:
    void SetUp() override
    {
        WinsockFixture::SetUp();
        m_registryDir = MakeTempTree("clientcfg-proxyreg");
        m_registry.emplace(m_registryDir + "/registry.sqlite");
    }
    void TearDown() override
    {
        // The override is ended before its directory is removed, because the registry file lies in
        // that directory. The optional member lets TearDown choose this moment.
        m_registry.reset();
        testsupport::RemoveTempTree(m_registryDir);
        WinsockFixture::TearDown();
    }

    // Stores the record, loads the settings as a session does and connects to a greeting target
    // on 127.0.0.1 (or by the given name); true when the target's banner arrived.
    bool ConnectWith(ProxyRecordFields fields, const char* targetHost = "127.0.0.1")
    {
        StoreProxyRecord(ProxyRecord(fields));
        // The settings are declared before the socket and outlive it, since ApplyToConnection
        // hands the socket a pointer to the password held in them.
        ProxySettings settings(true);
        ScriptedPeer target({{0, "", kBanner}}, false);
        ConnectingSocket socket;
        socket.m_target.SetHost(targetHost, target.port);
        ProxyUseInfo info;
        // A direct connection brings the same banner as a proxied one, so the route taken is kept
        // for the test to check.
        m_proxied = settings.ApplyToConnection(socket.m_target, socket, info);
        socket.m_phaseLimitSeconds = 60;
        // Drive has to return true for refused connections too. Whether the connection succeeded
        // is read from the socket's state below.
        EXPECT_TRUE(Drive(socket));
        // The step and error text are copied out here because the socket ends with this call.
        m_failure = socket.m_failedStep + ": " + socket.m_errorText;
        return socket.m_state == ConnectingSocket::CS_CONNECTED && ReadQueued(socket, sizeof kBanner - 1) == kBanner;
    }

    std::string m_registryDir;
    std::optional<RegistryFileOverride> m_registry;
    bool m_proxied = false;
    std::string m_failure;
};

TEST_F(RegistryProxy, Socks5WithPasswordThroughMicrosocks)
{
    // The port is chosen before the daemon starts, and the same number goes into its command line
    // and into the record.
    const u_short port = FreePort();
    Daemon proxy(MakeTempTree("clientcfg-msocks"),
                 "exec /usr/bin/microsocks -i 127.0.0.1 -u tester -P right-pw -p " + std::to_string(port));
    ASSERT_TRUE(proxy.Listens(port)) << "microsocks did not start";
    EXPECT_TRUE(ConnectWith({.port = port, .type = 1, .user = "tester", .password = "right-pw"})) << m_failure;
    EXPECT_TRUE(m_proxied);
    // The wrong password must fail in the authentication step, which the failure text proves. A
    // proxy that was merely unreachable would also make ConnectWith return false.
    EXPECT_FALSE(ConnectWith({.port = port, .type = 1, .user = "tester", .password = "wrong-pw"}));
    EXPECT_NE(m_failure.find("Authenticating to SOCKS5 proxy server"), std::string::npos) << m_failure;
    // The bypass list sends the loopback target past the guarded proxy.
    EXPECT_TRUE(ConnectWith({.port = port, .type = 1, .bypass = {{0, Ip4Body(0x7F000000, 8)}}})) << m_failure;
    // The record held no user name, which this proxy demands, so the banner can only have come
    // over a direct connection.
    EXPECT_FALSE(m_proxied);
}

TEST_F(RegistryProxy, Socks4AndSocks5ThroughDante)
{
    const u_short port = FreePort();
    const std::string dir = MakeTempTree("clientcfg-dante");
    // Both method lines are set to none, so the daemon asks for no credentials, and the rules
    // admit loopback clients only. One daemon then serves the SOCKS4 and SOCKS5 runs.
    WriteFile(dir + "/danted.conf", "logoutput: " + dir + "/danted.log\ninternal: 127.0.0.1 port = " +
                                        std::to_string(port) +
                                        "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                                        "user.privileged: root\nuser.unprivileged: nobody\n"
                                        "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                        "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n");
    Daemon proxy(dir, "exec /usr/sbin/danted -f " + dir + "/danted.conf -p " + dir + "/danted.pid");
    ASSERT_TRUE(proxy.Listens(port)) << "danted did not start";
    // SOCKS4 carries no password even when the record has one.
    EXPECT_TRUE(ConnectWith({.port = port, .type = 0, .user = "nobody", .password = "unused"})) << m_failure;
    // The next two runs name the target instead of giving its address, once with resolveLocally
    // off and once with it on, so both ways of handling a host name go through the proxy.
    EXPECT_TRUE(ConnectWith({.port = port, .type = 1}, "localhost")) << m_failure;
    EXPECT_TRUE(ConnectWith({.port = port, .type = 1, .resolveLocally = true}, "localhost")) << m_failure;
    EXPECT_TRUE(m_proxied);
}

TEST_F(RegistryProxy, HttpConnectWithBasicAuthenticationThroughTinyproxy)
{
    const u_short port = FreePort();
    const std::string dir = MakeTempTree("clientcfg-tinyproxy");
    WriteFile(dir + "/tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(port) +
                                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n"
                                           "BasicAuth tester right-pw\nLogLevel Critical\n");
    // The configuration makes tinyproxy run as nobody in nogroup, so the tree that holds its files
    // is given to that account before the start.
    std::system(("chown -R nobody:nogroup " + dir).c_str());
    Daemon proxy(dir, "exec /usr/bin/tinyproxy -d -c " + dir + "/tinyproxy.conf");
    ASSERT_TRUE(proxy.Listens(port)) << "tinyproxy did not start";
    EXPECT_TRUE(ConnectWith({.port = port, .type = 2, .user = "tester", .password = "right-pw"})) << m_failure;
    // A user name without a password is not enough for the proxy's BasicAuth line, so the
    // connection must fail.
    EXPECT_FALSE(ConnectWith({.port = port, .type = 2, .user = "tester"}));
}

} // namespace
