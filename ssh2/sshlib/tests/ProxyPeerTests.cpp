// Connections through real proxies started for the test on free loopback ports: a SOCKS5 proxy
// with and without user/password, a SOCKS4/SOCKS5 proxy, an HTTP CONNECT proxy with basic
// authentication and an SSH client's dynamic forwarding, each to a local target that greets.
#include "testsupport/ssh/ConnectTestSupport.h"

namespace {

using testsupport::MakeTempTree;
using testsupport::WriteFile;

// The terminating NUL counts in sizeof, giving 17, so ConnectThrough reads back sizeof - 1 = 16
// bytes.
const char kTargetBanner[] = "SSH-2.0-target\r\n";

// One connection attempt through a proxy and how it must end; the error fields are checked where set.
struct Attempt {
    const char* what;
    DWORD type;
    const char* user = "";
    // Null means that no password object is given to the socket at all; an empty string would
    // still hand over a secret with no characters.
    const char* password = nullptr;
    const char* targetHost = "127.0.0.1";
    // An attempt that leaves this out must connect, and ConnectThrough then also demands the
    // target's greeting.
    DWORD state = ConnectingSocket::CS_CONNECTED;
    const char* failedStep = nullptr;
    // Zero stands for "not checked", just as null does for the two texts around it.
    DWORD errorCode = 0;
    const char* errorText = nullptr;
};

constexpr DWORD kSocks4 = ConnectingSocket::PROXY_SOCKS4;
constexpr DWORD kSocks5 = ConnectingSocket::PROXY_SOCKS5;
constexpr DWORD kHttp = ConnectingSocket::PROXY_HTTP;
constexpr DWORD kFailed = ConnectingSocket::CS_FAILED;

// Each test starts its proxies, waits until they listen and then hands a list of attempts to
// ExpectAttempts. ConnectThrough makes one connection per attempt and leaves the error details in
// the members below, where the next attempt overwrites them.
class RealProxy : public WinsockFixture {
protected:
    // Connects to the greeting target through the proxy; the attempt's final state.
    DWORD ConnectThrough(u_short proxyPort, const Attempt& attempt)
    {
        // Every attempt gets a target of its own. It is declared before the socket and so
        // destroyed after it, which keeps the far end alive while the socket exists.
        ScriptedPeer target({{0, "", kTargetBanner}}, false);
        // The socket is given the address of this object, so it has to be declared first and
        // outlive the socket. It is built even without a password, but its address is then not
        // passed on.
        PlainSecret secret(attempt.password ? attempt.password : "");
        ConnectingSocket socket;
        socket.m_target.SetHost(attempt.targetHost, target.port);
        socket.m_proxyAddress.SetHost("127.0.0.1", proxyPort);
        socket.m_proxyType = attempt.type;
        socket.m_proxyUser = attempt.user;
        socket.m_proxyPassword = attempt.password ? &secret : nullptr;
        socket.m_phaseLimitSeconds = 60;
        EXPECT_TRUE(Drive(socket));
        // The socket ends with this function, so its error details are copied out for the checks
        // and messages in ExpectAttempts.
        m_failedStep = socket.m_failedStep;
        m_errorText = socket.m_errorText;
        m_errorCode = socket.m_errorCode;
        // Reaching the connected state is not enough: the next 16 bytes must be the target's
        // greeting. A piece of the proxy's reply left in the stream would shift them and fail the
        // comparison.
        if (socket.m_state == ConnectingSocket::CS_CONNECTED) {
            EXPECT_EQ(ReadQueued(socket, sizeof kTargetBanner - 1), kTargetBanner);
        }
        return socket.m_state;
    }

    void ExpectAttempts(u_short proxyPort, std::initializer_list<Attempt> attempts)
    {
        // The checks are EXPECTs, so one failed attempt does not keep the later ones from running,
        // and the trace names the attempt a failure belongs to.
        for (const Attempt& attempt : attempts) {
            SCOPED_TRACE(attempt.what);
            EXPECT_EQ(ConnectThrough(proxyPort, attempt), attempt.state) << m_failedStep << ": " << m_errorText;
            if (attempt.failedStep) {
                EXPECT_EQ(m_failedStep, attempt.failedStep) << m_errorText;
            }
            if (attempt.errorCode) {
                EXPECT_EQ(m_errorCode, attempt.errorCode) << m_errorText;
            }
            if (attempt.errorText) {
                EXPECT_EQ(m_errorText, attempt.errorText);
            }
        }
    }

    std::string m_failedStep;
    std::string m_errorText;
    DWORD m_errorCode = 0;
};

TEST_F(RealProxy, Socks5WithoutAndWithCredentials)
{
    u_short open = FreePort();
    // With exec the proxy takes the place of the shell that would launch it, so no extra process
    // stands between the Daemon and the proxy.
    Daemon plain(MakeTempTree("ssh2net-msocks"), "exec /usr/bin/microsocks -i 127.0.0.1 -p " + std::to_string(open));
    // Attempts start only once the port accepts connections; otherwise the test stops here with
    // the proxy's log instead of a row of misleading connection errors.
    ASSERT_TRUE(plain.Listens(open)) << plain.Log();
    ExpectAttempts(open, {{.what = "no credentials", .type = kSocks5}});

    u_short guarded = FreePort();
    Daemon withAuth(MakeTempTree("ssh2net-msocks"),
                    "exec /usr/bin/microsocks -i 127.0.0.1 -u tester -P right-pw -p " + std::to_string(guarded));
    ASSERT_TRUE(withAuth.Listens(guarded)) << withAuth.Log();
    // The names and passwords must match the command line above. A wrong password fails in the
    // authentication step, while missing credentials fail earlier, when no common method is found,
    // so the two cases check different fields.
    ExpectAttempts(guarded, {
        {.what = "right password", .type = kSocks5, .user = "tester", .password = "right-pw"},
        {.what = "wrong password", .type = kSocks5, .user = "tester", .password = "wrong-pw", .state = kFailed,
         .failedStep = "Authenticating to SOCKS5 proxy server"},
        {.what = "no credentials", .type = kSocks5, .state = kFailed,
         .errorText = "SOCKS5 method negotiation failed - no matching authentication method"},
    });
}

TEST_F(RealProxy, HttpConnectWithBasicAuthentication)
{
    u_short port = FreePort();
    std::string dir = MakeTempTree("ssh2net-tinyproxy");
    WriteFile(dir + "/tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(port) +
                                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n"
                                           "BasicAuth tester right-pw\nLogLevel Critical\n");
    // Tinyproxy is configured to run as nobody:nogroup, so its directory is handed to that
    // account.
    std::system(("chown -R nobody:nogroup " + dir).c_str());
    // The -d option keeps tinyproxy in the foreground, so the started process remains the proxy
    // itself.
    Daemon proxy(dir, "exec /usr/bin/tinyproxy -d -c " + dir + "/tinyproxy.conf");
    ASSERT_TRUE(proxy.Listens(port)) << proxy.Log();
    // The status separates the two refusals: rejected credentials are expected to give 401, absent
    // ones 407.
    ExpectAttempts(port, {
        {.what = "right password", .type = kHttp, .user = "tester", .password = "right-pw"},
        {.what = "wrong password", .type = kHttp, .user = "tester", .password = "wrong-pw", .state = kFailed,
         .failedStep = "HTTP CONNECT request", .errorCode = 401},
        {.what = "no credentials", .type = kHttp, .state = kFailed, .errorCode = 407},
    });
}

TEST_F(RealProxy, Socks4AndSocks5ThroughDante)
{
    u_short port = FreePort();
    std::string dir = MakeTempTree("ssh2net-dante");
    // Dante needs both pass rules: the client rule admits the TCP connection, the socks rule the
    // request made over it.
    WriteFile(dir + "/danted.conf", "logoutput: " + dir + "/danted.log\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                                        "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                                        "user.privileged: root\nuser.unprivileged: nobody\n"
                                        "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                        "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n");
    Daemon proxy(dir, "exec /usr/sbin/danted -f " + dir + "/danted.conf -p " + dir + "/danted.pid");
    // Dante writes to the log file named in its configuration, so that file is shown next to the
    // process output.
    ASSERT_TRUE(proxy.Listens(port)) << proxy.Log() << proxy.Log("danted.log");
    ExpectAttempts(port, {
        {.what = "SOCKS4", .type = kSocks4},
        {.what = "SOCKS5", .type = kSocks5},
        {.what = "SOCKS5 to a name", .type = kSocks5, .targetHost = "localhost"},
    });
}

TEST_F(RealProxy, SshDynamicForwarding)
{
    u_short sshdPort = FreePort();
    std::string dir = MakeTempTree("ssh2net-sshd");
    // OpenSSH's server may refuse to start without /run/sshd. The public key is stored under the
    // login name because %u in AuthorizedKeysFile expands to it, and the keys have no passphrase
    // since nobody is there to type one.
    std::system(("mkdir -p /run/sshd " + dir + "/authkeys && ssh-keygen -q -t ed25519 -N '' -f " + dir +
                 "/host_key && ssh-keygen -q -t ed25519 -N '' -f " + dir + "/id && cp " + dir + "/id.pub " + dir +
                 "/authkeys/$(id -un)")
                    .c_str());
    // StrictModes is off because sshd would otherwise reject a key file below a directory that
    // others can write to, as temporary directories often are.
    WriteFile(dir + "/sshd_config", "ListenAddress 127.0.0.1\nHostKey " + dir + "/host_key\nPidFile " + dir +
                                        "/sshd.pid\nUsePAM no\nStrictModes no\nAuthorizedKeysFile " + dir +
                                        "/authkeys/%u\nAllowTcpForwarding yes\n");
    Daemon sshd(dir, "exec /usr/sbin/sshd -D -f " + dir + "/sshd_config -p " + std::to_string(sshdPort) + " -E " + dir + "/sshd.log");
    ASSERT_TRUE(sshd.Listens(sshdPort)) << sshd.Log() << sshd.Log("sshd.log");
    u_short socksPort = FreePort();
    std::string clientDir = MakeTempTree("ssh2net-sshd-client");
    // BatchMode makes the client fail instead of prompting. The host key is new on every run, so
    // it is accepted unasked and recorded nowhere.
    Daemon client(clientDir, "exec /usr/bin/ssh -N -D 127.0.0.1:" + std::to_string(socksPort) + " -i " + dir +
                                 "/id -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -p " +
                                 std::to_string(sshdPort) + " $(id -un)@127.0.0.1");
    // The client opens its SOCKS port after logging in, so this wait covers the login to sshd as
    // well.
    ASSERT_TRUE(client.Listens(socksPort)) << client.Log();
    ExpectAttempts(socksPort, {
        {.what = "SOCKS4", .type = kSocks4},
        {.what = "SOCKS4 to a name", .type = kSocks4, .targetHost = "localhost"},
        {.what = "SOCKS5 to a name", .type = kSocks5, .targetHost = "localhost"},
    });
}

} // namespace
