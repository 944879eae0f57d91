// dravo's SSH session against a real sshd: the closing line and exit code of each way a session
// ends, logins by every method, the proxies, and the questions answered on a terminal under tmux.
#include "clientcfg/HostKeyStore.h"
#include "clientcfg/KeypairStore.h"
#include "testsupport/clientcfg/ClientKeys.h"
#include "testsupport/TerminalSession.h"
#include "testsupport/dravo/SessionTestSupport.h"
#include "testsupport/ssh/ConnectTestSupport.h"
#include "testsupport/TestRealm.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace testsupport;
using SshTest::kSshdPassword;
using SshTest::kSshdUser;
using namespace sessiontest;

// Fixture for sessions run against one sshd that all tests of the suite share, since starting it
// is slow compared with a login. Each test gets its own temporary directory, and with it its own
// registry file, so a host key or keypair saved by one test is unknown to the next. Tests that
// need another log level or replace the host keys start a server of their own.
class SessionRun : public testing::Test {
protected:
    // Runs once before the first test. The banner file is written before the server is built,
    // because the server's configuration names its path.
    static void SetUpTestSuite()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        // The process id keeps test processes running at the same time from sharing one banner
        // file.
        banner = "/tmp/dravo-session-banner-" + std::to_string(getpid());
        // The text carries a window-title sequence and a colour sequence, so that
        // ReportsTheServerTheExchangeAndTheLogin can check that their control bytes are filtered
        // out.
        testsupport::WriteFile(banner, "Welcome\x1b]0;retitled\x07 to the \x1b[31mtest\x1b[0m server\n");
        peer = new SshTest::SshdPeer(std::string(kSftp) + "KbdInteractiveAuthentication yes\nLogLevel VERBOSE\nBanner " +
                                     banner + "\n");
        // A server that did not start is left for SetUp to report, as no assertion is made here.
        if (peer->Available()) {
            // The key has no passphrase, so it can be used unattended, and is in PEM form, whose
            // body LogsInWithAKeypairOfTheStore reads to build a store record.
            Shell("ssh-keygen -q -t rsa -b 2048 -m PEM -N '' -f " + peer->Dir() +
                  "/user_rsa");
            peer->AuthorizeKeys(ReadFile(peer->Dir() + "/user_rsa.pub"));
        }
    }
    // The server goes first, as its configuration still refers to the banner file.
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
        std::remove(banner.c_str());
    }
    // A fatal failure here makes googletest skip the test body, so the tests may use the peer
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(peer->Available()) << peer->Failure(); }

    // Null outside the suite's run; made by SetUpTestSuite and deleted by TearDownTestSuite, so
    // tests only borrow it.
    static SshTest::SshdPeer* peer;
    static std::string banner;
    // Made anew for each test, because googletest constructs a new fixture object every time;
    // several sessions within one test share it and so see each other's saved keys.
    TempDir dir;
};

SshTest::SshdPeer* SessionRun::peer = nullptr;
std::string SessionRun::banner;

// Runs one table of command lines and checks for each the closing line and the exit code. In this
// table 0 is a session that ended normally, 101 a failed connection, 102 a host key that was not
// accepted and 103 a failed or cancelled authentication.
TEST_F(SessionRun, ClosingLinesAndExitCodes)
{
    const std::string target = Target(*peer);
    const std::string trusted = TrustHostKeys(*peer);
    // With an empty string the trusted cases would stop at the host key with 102 and hide what
    // they are meant to show, so the test ends here instead.
    ASSERT_NE(trusted, "");
    const std::string password = std::string(" -pw=") + kSshdPassword;
    struct Case {
        const char* scenario;
        // The unknown host key cases leave out the trust arguments on purpose. They share the
        // directory with the cases before them, so those must trust the keys by argument and not
        // save them to the registry.
        std::string arguments;
        const char* closingLine;
        int status;
    } cases[] = {
        {"password login", target + trusted + password, "Session terminated on user's request.", 0},
        {"keypair file", target + trusted + " -keypairFile=" + peer->Dir() + "/user_rsa",
         "Session terminated on user's request.", 0},
        {"keyboard-interactive unattended has no answers", target + trusted + " -kbdi -unat",
         "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE", 103},
        {"wrong password, unattended", target + trusted + " -pw=wrong -unat",
         "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE", 103},
        {"unknown host key, unattended", target + password + " -unat", "SSH_DISCONNECT_HOST_KEY_NOT_VERIFIABLE", 102},
        {"unknown host key, input closed", target + password, "SSH_DISCONNECT_HOST_KEY_NOT_VERIFIABLE", 102},
        {"method menu, input closed", target + trusted, "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER", 103},
        {"connection refused",
         std::string(kSshdUser) + "@127.0.0.1:" + std::to_string(FreePort()) + password,
         "ERROR: Connection failed.", 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Outcome run = Session(c.arguments, dir);
        // The line may stand anywhere in the output; its place at the end is not checked.
        EXPECT_NE(run.output.find(c.closingLine), std::string::npos) << run.output;
        EXPECT_EQ(run.status, c.status) << run.output;
    }
}

// -pk logs in with a keypair of the registry store's slot, here a record of the server's user key.
TEST_F(SessionRun, LogsInWithAKeypairOfTheStore)
{
    // Points this process at the registry file of the test's directory, so the record written
    // below lands where the session looks for it. It must be set before the write.
    setenv("SUITE_REGISTRY_FILE", dir.File("registry").c_str(), 1);
    const std::string key = peer->Dir() + "/user_rsa";
    // Slot 7 is used both for the value name here and for -pk=7 below. The record joins the public
    // blob and the private PEM body of the key that SetUpTestSuite authorized on the server.
    keytest::SetRegistryValue(KeypairStorePath, KeypairStore::GetValueName(7),
                              keytest::PlainKeypairRecord("store key", testsupport::OneLineBlob(ReadFile(key + ".pub")),
                                                          testsupport::PemBody(ReadFile(key))));
    // No password is given and -unat rules out questions, so exit code 0 can only come from the
    // stored keypair.
    const Outcome run = Session(Target(*peer) + TrustHostKeys(*peer) + " -pk=7 -unat", dir);
    EXPECT_NE(run.output.find("Attempting 'publickey' authentication."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Authentication completed."), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    SCOPED_TRACE("an empty slot");
    // Nothing was written to slot 8. Only the message naming the slot is checked, not the exit
    // code.
    const Outcome empty = Session(Target(*peer) + TrustHostKeys(*peer) + " -pk=8 -unat", dir);
    EXPECT_NE(empty.output.find("Getting keypair at slot 8"), std::string::npos) << empty.output;
}

// One password login is checked from both ends: the lines the client prints, in no particular
// order, and the sftp subsystem start in the server's log.
TEST_F(SessionRun, ReportsTheServerTheExchangeAndTheLogin)
{
    const Outcome run = Session(Target(*peer) + TrustHostKeys(*peer) + " -pw=" + kSshdPassword, dir);
    for (const char* line : {"Connecting to SSH2 server 127.0.0.1:", "Connected.", "Server version string: SSH-2.0-",
                             "Starting first key exchange.", "First key exchange completed.",
                             "Key exchange: diffie-hellman", ". Session encryption: ", ", MAC:", ", compression: ",
                             "New host key received. Algorithm: ", "MD5 Fingerprint: ", "Bubble-Babble: ",
                             "Attempting 'password' authentication.", "Authentication completed."})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    // The banner's escape sequences never reach the terminal.
    EXPECT_NE(run.output.find("Welcome]0;retitled to the [31mtest[0m server"), std::string::npos) << run.output;
    // Only the escape and bell bytes are dropped, while the printable rest of each sequence stays
    // as text: ESC]0;retitled BEL becomes ]0;retitled. These two checks cover the whole output,
    // not just the banner.
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x07'), std::string::npos) << run.output;
    // sshd writes the session start at the VERBOSE level, which the fixture's configuration sets.
    const std::string log = ReadFile(peer->Dir() + "/log");
    EXPECT_NE(log.find("Starting session: subsystem 'sftp' for sshlibtest"), std::string::npos) << log;
}

// Without list parameters the session offers the client's documented default lists, as the server
// logs the client's proposal.
TEST_F(SessionRun, OffersTheDocumentedDefaultListsToTheServer)
{
    // sshd logs the proposals of a key exchange only at DEBUG2, so this test needs a server of its
    // own.
    SshTest::SshdPeer server(std::string(kSftp) + "LogLevel DEBUG2\n");
    ASSERT_TRUE(server.Available()) << server.Failure();
    const Outcome run = Session(Target(server) + TrustHostKeys(server) + " -pw=" + kSshdPassword + " -unat", dir);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = ReadFile(server.Dir() + "/log");
    // The server logs its own proposal in the same form, so the search for each list starts at the
    // heading of the client's proposal and cannot match an earlier line.
    const size_t proposal = log.find("peer client KEXINIT proposal");
    ASSERT_NE(proposal, std::string::npos) << log;
    const std::string ciphers =
        "aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,arcfour,cast128-cbc";
    const std::string macs = "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96";
    const std::vector<std::string> lines = {
        "KEX algorithms: diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1",
        "host key algorithms: ssh-dss,ssh-rsa", "ciphers ctos: " + ciphers, "ciphers stoc: " + ciphers,
        "MACs ctos: " + macs, "MACs stoc: " + macs, "compression ctos: none", "compression stoc: none"};
    // The "debug2: " label in front and " [preauth]" behind pin both ends of the line, so the
    // whole list has to match. A further cipher after cast128-cbc, for example, would make the
    // check fail.
    for (const std::string& line : lines)
        EXPECT_NE(log.find("debug2: " + line + " [preauth]", proposal), std::string::npos)
            << line << "\n" << log.substr(proposal, 2000);
}

// The proxies a session goes through, each answered by a real proxy or ssh -D.
TEST_F(SessionRun, ThroughProxies)
{
    // The same port goes into the proxy's configuration, the wait for it to listen and the
    // client's arguments further down.
    const u_short dantePort = FreePort();
    const std::string danteDir = testsupport::MakeTempTree("dravo-dante");
    testsupport::WriteFile(danteDir + "/danted.conf", "logoutput: " + danteDir + "/danted.log\ninternal: 127.0.0.1 port = " +
                                             std::to_string(dantePort) +
                                             "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                                             "user.privileged: root\nuser.unprivileged: nobody\n"
                                             "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                             "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n");
    // With exec the daemon takes the place of the shell that starts it, so no shell is left in
    // between. Waiting for the port keeps the sessions from connecting before the proxy is ready.
    Daemon dante(danteDir, "exec /usr/sbin/danted -f " + danteDir + "/danted.conf -p " + danteDir + "/danted.pid");
    ASSERT_TRUE(dante.Listens(dantePort)) << dante.Log() << dante.Log("danted.log");

    const u_short httpPort = FreePort();
    const std::string httpDir = testsupport::MakeTempTree("dravo-tinyproxy");
    // ConnectPort lets CONNECT reach only the test server's port, and BasicAuth makes the proxy
    // ask for the user name and password that the last case gets wrong.
    testsupport::WriteFile(httpDir + "/tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(httpPort) +
                                               "\nListen 127.0.0.1\nTimeout 30\nMaxClients 8\nAllow 127.0.0.1\n"
                                               "ConnectPort " + std::to_string(peer->Port()) +
                                               "\nBasicAuth tester right-pw\nLogLevel Critical\n");
    // The proxy runs as nobody, so its directory is handed over to that user before it starts.
    Shell("chown -R nobody:nogroup " + httpDir);
    Daemon tinyproxy(httpDir, "exec /usr/bin/tinyproxy -d -c " + httpDir + "/tinyproxy.conf");
    ASSERT_TRUE(tinyproxy.Listens(httpPort)) << tinyproxy.Log();

    const u_short forwardPort = FreePort();
    const std::string clientDir = testsupport::MakeTempTree("dravo-ssh-d");
    Shell("ssh-keygen -q -t ed25519 -N '' -f " + clientDir + "/id");
    // The suite's user key is passed again together with the new one, so the forwarder can log in
    // and the shared server still knows the key other tests use.
    peer->AuthorizeKeys(ReadFile(peer->Dir() + "/user_rsa.pub") + ReadFile(clientDir + "/id.pub"));
    // With -N and -D, ssh runs no remote command and only serves SOCKS on the local port. The
    // connections are then opened by the very sshd that the session wants to reach. BatchMode
    // keeps ssh from waiting for input, and the host key options leave no known-hosts entry
    // behind.
    Daemon forwarder(clientDir, "exec /usr/bin/ssh -N -D 127.0.0.1:" + std::to_string(forwardPort) + " -i " +
                                    clientDir + "/id -o BatchMode=yes -o StrictHostKeyChecking=no "
                                    "-o UserKnownHostsFile=/dev/null -p " + std::to_string(peer->Port()) + " " +
                                    kSshdUser + "@127.0.0.1");
    ASSERT_TRUE(forwarder.Listens(forwardPort)) << forwarder.Log();

    const std::string login = Target(*peer) + TrustHostKeys(*peer) + " -pw=" + kSshdPassword + " -proxy=y";
    struct Case {
        const char* proxy;
        std::string arguments;
        std::string via;
    } cases[] = {
        {"dante SOCKS4", " -proxyType=socks4 -proxyServer=127.0.0.1 -proxyPort=" + std::to_string(dantePort),
         " via 127.0.0.1:" + std::to_string(dantePort) + " SOCKSv4 proxy."},
        {"dante SOCKS5", " -proxyType=socks5 -proxyServer=127.0.0.1 -proxyPort=" + std::to_string(dantePort),
         " via 127.0.0.1:" + std::to_string(dantePort) + " SOCKSv5 proxy."},
        {"ssh -D SOCKS5", " -proxyType=socks5 -proxyServer=127.0.0.1 -proxyPort=" + std::to_string(forwardPort),
         " via 127.0.0.1:" + std::to_string(forwardPort) + " SOCKSv5 proxy."},
        {"tinyproxy HTTP CONNECT",
         " -proxyType=http -proxyServer=127.0.0.1 -proxyUsername=tester -proxyPassword=right-pw -proxyPort=" +
             std::to_string(httpPort),
         " via 127.0.0.1:" + std::to_string(httpPort) + " HTTP proxy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proxy);
        const Outcome run = Session(login + c.arguments, dir);
        EXPECT_NE(run.output.find(c.via), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Session terminated on user's request."), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 0) << run.output;
    }
    // The server password is right and only the proxy's is wrong. The proxy turns down the
    // CONNECT, so the run ends as a failed connection with 101 and not as a failed login with 103.
    const Outcome refused = Session(login + " -proxyType=http -proxyServer=127.0.0.1 -proxyPort=" +
                                        std::to_string(httpPort) + " -proxyUsername=tester -proxyPassword=wrong",
                                    dir);
    EXPECT_NE(refused.output.find("ERROR: Connection failed."), std::string::npos) << refused.output;
    EXPECT_EQ(refused.status, 101);
}

// The second field of the key tool's first line: a fingerprint without its "MD5:" label.
std::string KeyToolField(const std::string& command)
{
    // For "1024 MD5:aa:bb comment (DSA)" the first word is skipped and the second becomes "aa:bb".
    // Bubble-babble output has no such label and is returned as it is; a command that prints
    // nothing gives an empty string.
    std::istringstream line(Shell(command));
    std::string bits, field;
    line >> bits >> field;
    return field.rfind("MD5:", 0) == 0 ? field.substr(4) : field;
}

// A session on a terminal of its own; the exit code is shown on the screen once it ends.
class TerminalRun {
public:
    // The exit code is echoed after the run because the terminal itself shows only text. The
    // backslash keeps $? from being expanded too early, so that it is the status of the command
    // just run in the terminal.
    TerminalRun(const std::string& arguments, const TempDir& dir)
        : m_terminal("cd " + dir.Path() + " && " + Environment(dir) + Driver() + " " + arguments +
                     "; echo EXIT=\\$?")
    {
    }
    TerminalSession& Terminal() { return m_terminal; }
    // The exit code once shown; a session that reached the "sftp>" prompt is ended with exit.
    std::string Ended()
    {
        // Waits for whichever comes first, since a refused or cancelled session ends by itself
        // while a successful login stops at the prompt.
        const std::string last = m_terminal.WaitUntil(
            [](const std::string& s) {
                return s.find("EXIT=") != std::string::npos || s.find("sftp>") != std::string::npos;
            },
            "the prompt or the end");
        // No exit code yet means the session is still open at the prompt, so it has to be told to
        // leave.
        if (last.find("EXIT=") == std::string::npos) {
            m_terminal.TypeLine("exit");
        }
        const std::string screen = m_terminal.WaitFor("EXIT=");
        const size_t at = screen.find("EXIT=");
        // The code is the text from behind "EXIT=", five characters long, to the end of that line.
        // With the mark at 10 and the newline at 18 the length is 18 - 10 - 5 = 3, as in "103".
        // Without a newline the length is huge and substr stops at the end of the screen.
        return at == std::string::npos ? "" : screen.substr(at + 5, screen.find('\n', at) - at - 5);
    }

private:
    TerminalSession m_terminal;
};

// The order of the steps matters, as they share one registry file: cancelling and accepting once
// must leave the key unknown, so that the next run asks again, and only the saved key lets the
// unattended run at the end succeed.
TEST_F(SessionRun, HostKeyQuestion)
{
    const std::string login = Target(*peer) + " -pw=" + kSshdPassword;
    {
        SCOPED_TRACE("cancel");
        TerminalRun run(login, dir);
        ASSERT_TRUE(run.Terminal().Started());
        // The prompt is the last part of the question, so once it shows, the text above it is
        // complete.
        run.Terminal().WaitFor("(C)ancel (S/A/C)?");
        const std::string question = run.Terminal().History();
        // The client lists ssh-dss before ssh-rsa, so the DSA key is the one presented. The
        // fingerprints are compared with those ssh-keygen computes from the server's key file.
        const std::string hostKey = peer->Dir() + "/host_dsa.pub";
        const std::string paragraphs[] = {
            "Host Identification Confirmation\n================================\n\nNew host identification\n\n",
            "Either the connection to this host is being established for the first time\n"
            "or the host key has been removed from, or never saved to the database.\n\n",
            "Please contact the server's administrator and verify the received key.\n"
            "Accepting the host key without verification is not recommended.\n\n",
            "Connecting to 127.0.0.1:" + std::to_string(peer->Port()) + "\n\n",
            "Host key algorithm: ssh-dss, size: 1024 bits.\n\n",
            "MD5 Fingerprint:\n" + KeyToolField("ssh-keygen -l -E md5 -f " + hostKey) + "\n\n",
            "Bubble-Babble:\n" + KeyToolField("ssh-keygen -B -f " + hostKey) + "\n\n",
            "Accept and (S)ave/(A)ccept for This Session/(C)ancel (S/A/C)?",
        };
        // Each paragraph is first looked for alone, so that a failure names the one that differs;
        // the joined text then checks their order.
        std::string whole;
        for (const std::string& paragraph : paragraphs) {
            EXPECT_NE(question.find(paragraph), std::string::npos) << paragraph << "\n" << question;
            whole += paragraph;
        }
        EXPECT_NE(question.find(whole), std::string::npos) << question; // in this order, nothing between
        run.Terminal().TypeLine("c");
        // Cancelling at the question counts as the user's own wish and gives 0, whereas an
        // unattended run or closed input at the same point gives 102.
        EXPECT_EQ(run.Ended(), "0");
        EXPECT_NE(run.Terminal().Screen().find("Session terminated on user's request."), std::string::npos);
    }
    {
        SCOPED_TRACE("accept once, then an unknown answer and save");
        TerminalRun once(login, dir);
        once.Terminal().WaitFor("(S/A/C)?");
        once.Terminal().TypeLine("a");
        EXPECT_EQ(once.Ended(), "0");
        // That this run is asked at all shows that accepting the key once did not store it.
        TerminalRun save(login, dir);
        save.Terminal().WaitFor("(S/A/C)?");
        save.Terminal().TypeLine("x");
        // An unknown answer brings the question back. Waiting for the second prompt, not just any,
        // makes sure that the next answer goes to the repeated question.
        save.Terminal().WaitForCount("(S/A/C)?", 2);
        save.Terminal().TypeLine("S");
        EXPECT_EQ(save.Ended(), "0");
        EXPECT_NE(save.Terminal().Screen().find("Host key saved successfully."), std::string::npos)
            << save.Terminal().Screen();
    }
    SCOPED_TRACE("saved key known, unattended");
    // The arguments name no trusted key, so without the entry saved above this run would end with
    // 102.
    const Outcome known = Session(login + " -unat", dir);
    EXPECT_EQ(known.output.find("Host Identification"), std::string::npos) << known.output;
    EXPECT_EQ(known.status, 0) << known.output;
    SCOPED_TRACE("registry forbidden");
    // The key is still stored, but with -noRegistry the session does not use it, and the key
    // counts as unknown again.
    const Outcome forbidden = Session(login + " -unat -noRegistry", dir);
    EXPECT_EQ(forbidden.status, 102) << forbidden.output;
}

// The host keys of the registry store, read and written by this process in the session's own
// registry file: the user gave the host as 127.0.0.1.
class HostKeyRegistry {
public:
    // Keeps only a reference, so the server must outlive this object. The environment variable
    // holds for the whole process, so the last object made decides which registry file is used.
    HostKeyRegistry(const TempDir& dir, const SshTest::SshdPeer& server) : m_server(server)
    {
        setenv("SUITE_REGISTRY_FILE", dir.File("registry").c_str(), 1);
    }
    // Trusts the server's present RSA and DSA keys.
    void TrustPresentKeys()
    {
        // A store is opened for each operation rather than kept, so every call works on what the
        // sessions have written in the meantime.
        HostKeyStore store(HostKeyStorePath);
        for (const char* key : {"host_rsa", "host_dsa"})
            store.Save(HostKeyEntry(Host(), m_server.Port(), PresentBlob(key)));
    }
    // The blob stored for the algorithm of the server's present key (empty when none is stored).
    CryptoPP::SecByteBlock Stored(const char* key)
    {
        // Load throws when there is no matching entry. The exception is swallowed and the entry
        // keeps its default state, whose blob is empty.
        HostKeyEntry stored;
        try {
            HostKeyStore(HostKeyStorePath).Load(stored, HostKeyReference(HostKeyEntry(Host(), m_server.Port(), PresentBlob(key))));
        } catch (const CryptoPP::InvalidArgument&) {
        }
        return stored.GetBlob();
    }
    // Reads the key file at each call, so after a restart with new keys it gives the new blob. A
    // caller that needs the old one must fetch it beforehand.
    CryptoPP::SecByteBlock PresentBlob(const char* key) const
    {
        return testsupport::OneLineBlob(ReadFile(m_server.Dir() + "/" + key + ".pub"));
    }

private:
    static utf8string Host() { return keytest::U8("127.0.0.1"); }
    const SshTest::SshdPeer& m_server;
};

// The registry store against a server restarted on its port with other keys: a stored key is
// known; a changed one is refused unattended (102) without a word of the question, and asked about
// on a terminal as changed; accepting it once keeps the old key stored, saving it stores the new one.
TEST_F(SessionRun, ChangedHostKeyThroughTheRegistryStore)
{
    // A separate server, because its host keys are replaced below and the shared one has to keep
    // its own.
    SshTest::SshdPeer server(kSftp);
    ASSERT_TRUE(server.Available()) << server.Failure();
    const std::string login = Target(server) + " -pw=" + kSshdPassword;
    HostKeyRegistry registry(dir, server);
    registry.TrustPresentKeys();
    const Outcome known = Session(login + " -unat", dir);
    EXPECT_NE(known.output.find("Session terminated on user's request."), std::string::npos) << known.output;
    EXPECT_EQ(known.status, 0) << known.output;

    // Taken before the restart, since PresentBlob reads the files that the restart replaces.
    const CryptoPP::SecByteBlock oldRsa = registry.PresentBlob("host_rsa");
    const CryptoPP::SecByteBlock oldDsa = registry.PresentBlob("host_dsa");
    ASSERT_TRUE(server.RestartWithNewHostKeys()) << server.Failure();
    // Were the key unchanged, the checks that the old one stays stored would prove nothing.
    ASSERT_NE(registry.PresentBlob("host_dsa"), oldDsa);
    {
        SCOPED_TRACE("unattended");
        const Outcome refused = Session(login + " -unat", dir);
        EXPECT_NE(refused.output.find("New host key received."), std::string::npos) << refused.output;
        EXPECT_EQ(refused.output.find("Host Identification"), std::string::npos) << refused.output;
        EXPECT_NE(refused.output.find("SSH_DISCONNECT_HOST_KEY_NOT_VERIFIABLE"), std::string::npos) << refused.output;
        EXPECT_EQ(refused.status, 102) << refused.output;
        // A refusal must not touch the store. Both entries are compared, though only one algorithm
        // was negotiated.
        EXPECT_EQ(registry.Stored("host_rsa"), oldRsa);
        EXPECT_EQ(registry.Stored("host_dsa"), oldDsa);
    }
    {
        SCOPED_TRACE("on a terminal, accepted for this session");
        TerminalRun once(login, dir);
        ASSERT_TRUE(once.Terminal().Started());
        once.Terminal().WaitFor("(S/A/C)?");
        const std::string question = once.Terminal().History();
        for (const char* line : {"HOST IDENTIFICATION CHANGED",
                                 "Either the host's key has changed, or somebody is eavesdropping",
                                 "on your connection. Session security may be compromised.",
                                 "Please contact the server's administrator and verify the received key.",
                                 "Accepting the host key without verification is not recommended.",
                                 "Accept and (S)ave/(A)ccept for This Session/(C)ancel (S/A/C)?"})
            EXPECT_NE(question.find(line), std::string::npos) << line << "\n" << question;
        EXPECT_EQ(question.find("New host identification"), std::string::npos) << question;
        once.Terminal().TypeLine("a");
        EXPECT_EQ(once.Ended(), "0");
        // The new key served this session only, so the store still has the old one and the last
        // run of this test is asked again.
        EXPECT_EQ(registry.Stored("host_dsa"), oldDsa);
    }
    {
        SCOPED_TRACE("without the registry the key is new and cannot be saved");
        // With the registry off there is no stored key to compare with, so the changed key is
        // presented as new, and the prompt lacks the choice to save. Typing "s" is then an unknown
        // answer and repeats the question.
        TerminalRun unsaved(login + " -noRegistry", dir);
        unsaved.Terminal().WaitFor("(A/C)?");
        const std::string question = unsaved.Terminal().History();
        EXPECT_NE(question.find("New host identification"), std::string::npos) << question;
        EXPECT_NE(question.find("(A)ccept/(C)ancel (A/C)?"), std::string::npos) << question;
        unsaved.Terminal().TypeLine("s");
        unsaved.Terminal().WaitForCount("(A/C)?", 2);
        unsaved.Terminal().TypeLine("c");
        EXPECT_EQ(unsaved.Ended(), "0");
    }
    SCOPED_TRACE("on a terminal, saved");
    // Comes last of the terminal runs, because saving makes the new key known and ends the
    // questions.
    TerminalRun save(login, dir);
    save.Terminal().WaitFor("(S/A/C)?");
    save.Terminal().TypeLine("s");
    EXPECT_EQ(save.Ended(), "0");
    EXPECT_NE(save.Terminal().Screen().find("Host key saved successfully."), std::string::npos) << save.Terminal().Screen();
    EXPECT_EQ(registry.Stored("host_dsa"), registry.PresentBlob("host_dsa"));
    EXPECT_EQ(registry.Stored("host_rsa"), oldRsa); // only the negotiated algorithm's key
    // Succeeds unattended although the stored RSA key is out of date, because the session
    // negotiates DSA and that entry is now current.
    const Outcome knownAgain = Session(login + " -unat", dir);
    EXPECT_EQ(knownAgain.status, 0) << knownAgain.output;
}

// Without Kerberos or NTLM credentials the menu offers no GSS-API method (GssSessionTest shows it
// with a ticket) and defaults to the password.
TEST_F(SessionRun, MethodMenu)
{
    // The named credential cache does not exist in the fresh directory, so a ticket in the
    // developer's own cache cannot add GSS-API entries to the menu. The sessions inherit this
    // environment.
    setenv("KRB5CCNAME", ("FILE:" + dir.File("no-ticket")).c_str(), 1);
    unsetenv("NTLM_USER_FILE");
    const std::string login = Target(*peer) + TrustHostKeys(*peer);
    {
        SCOPED_TRACE("the default, password, chosen in upper case");
        TerminalRun run(login, dir);
        // Waits for the menu's cancel entry before the prompt is read, so that the text searched
        // below holds the menu.
        run.Terminal().WaitFor("c) cancel");
        const std::string menu = run.Terminal().WaitFor("Method (p - default):");
        EXPECT_NE(menu.find("User Authentication"), std::string::npos) << menu;
        EXPECT_NE(menu.find("Username: sshlibtest"), std::string::npos) << menu;
        EXPECT_EQ(menu.find("gssapi"), std::string::npos) << menu;
        run.Terminal().TypeLine("P");
        run.Terminal().WaitFor("Password:");
        run.Terminal().TypeLine(kSshdPassword);
        EXPECT_EQ(run.Ended(), "0");
        // The terminal would show the password if the program left echo on while reading it.
        EXPECT_EQ(run.Terminal().Screen().find(kSshdPassword), std::string::npos) << "the password was echoed";
    }
    SCOPED_TRACE("cancel is a failure");
    TerminalRun cancel(login, dir);
    cancel.Terminal().WaitFor("Method (p - default):");
    cancel.Terminal().TypeLine("c");
    // Unlike cancelling at the host key question, which gives 0, cancelling the menu is reported
    // as a failed authentication with 103.
    EXPECT_EQ(cancel.Ended(), "103");
    EXPECT_NE(cancel.Terminal().Screen().find("SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"), std::string::npos)
        << cancel.Terminal().Screen();
}

} // namespace
