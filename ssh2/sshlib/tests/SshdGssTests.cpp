// "gssapi-with-mic" with a Kerberos realm of the test's own: the token and the MIC as the realm's
// service takes them, a real sshd that wants more than the method asks for, and without a ticket a
// refusal made here, before the method is attempted. Over NTLM, which no sshd here speaks, the
// exchange and the MIC as the mechanism's own acceptor takes them.
#include "ssh2/sshlib/tests/AuthPeer.h"
#include "testsupport/ssh/SessionClient.h"
#include "testsupport/SshdPeer.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include "testsupport/TestRealm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace SshTest;

namespace {

class SshdGssTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartTestRealm();
        peer = new SshdPeer("GSSAPIAuthentication yes\nGSSAPIStrictAcceptorCheck no\nLogLevel VERBOSE\n");
    }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
        StopTestRealm();
    }
    void SetUp() override
    {
        ASSERT_TRUE(TestRealmRunning()) << "the Kerberos realm did not start: " << TestRealmFailure();
        ASSERT_TRUE(peer->Available()) << peer->Failure();
    }

    static std::shared_ptr<SSH::UserAuthMethodGssApiWithMic> KerberosMethod(bool delegation = false)
    {
        auto method = std::make_shared<SSH::UserAuthMethodGssApiWithMic>();
        method->mechanisms = {SSH::MechOidKerberos5()};
        method->delegation = delegation;
        return method;
    }
    static std::vector<SSH::UserAuthMethodPtr> Kerberos() { return {KerberosMethod()}; }
    static std::string ServerLog()
    {
        std::stringstream log;
        log << std::ifstream(peer->Dir() + "/log").rdbuf();
        return log.str();
    }

    static inline SshdPeer* peer = nullptr;
};

// The string of a client message of that number, which holds nothing else.
std::string OnlyString(const std::string& message, CryptoPP::byte number)
{
    CryptoPP::ByteQueue reader = QueueOf(message);
    CryptoPP::byte read = 0;
    std::string text;
    SSH::ReadByte(reader, read);
    SSH::ReadString(reader, text);
    EXPECT_EQ(read, number);
    EXPECT_EQ(reader.MaxRetrievable(), 0u);
    return text;
}

// The data a "gssapi-with-mic" MIC is made over, for the test user in a session without an identifier.
std::string MicData()
{
    return Encoded([](CryptoPP::BufferedTransformation& out) {
        SSH::WriteString(out, "");
        SSH::WriteByte(out, 50);
        SSH::WriteString(out, kSshdUser);
        SSH::WriteString(out, "ssh-connection");
        SSH::WriteString(out, "gssapi-with-mic");
    });
}

// An authenticator whose GSS-API target name is set before it starts.
class TargetedAuthenticator : public TestAuthenticator {
public:
    TargetedAuthenticator(std::vector<SSH::UserAuthMethodPtr> methods, const char* target)
        : TestAuthenticator(std::move(methods))
    {
        if (target)
            m_gssHostName = target;
    }
};

// Kerberos is aimed at the target name in effect as it is (the session's host "localhost", or a
// service name set before the start; both are the realm's "host/localhost"), asking for
// confidentiality and integrity, delegation only when the method says so, and no mutual
// authentication. One token completes the context, so the token and the MIC over the session's
// data leave back to back, with no SSH_MSG_USERAUTH_GSSAPI_EXCHANGE_COMPLETE.
TEST_F(SshdGssTest, TokenAndMicAsTheRealmsServiceTakesThem)
{
    struct Case {
        const char* what;
        const char* target; // null: the session's host
        bool delegation;
    };
    const Case cases[] = {
        {"the session's host, no delegation", nullptr, false},
        {"a service name, delegation asked for", "host/localhost", true},
    };
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargetedAuthenticator authenticator({KerberosMethod(c.delegation)}, c.target);
        AuthPeer server(authenticator);
        authenticator.Start();
        ASSERT_EQ(server.Sent().size(), 1u); // the request with its one mechanism
        server.Reply([](CryptoPP::BufferedTransformation& out) {
            SSH::WriteByte(out, 60);
            SSH::WriteOid(out, SSH::MechOidKerberos5());
        });
        const std::vector<std::string> sent = server.Sent();
        ASSERT_EQ(sent.size(), 2u) << authenticator.Events();
        TestRealmAcceptor service;
        ASSERT_TRUE(service.Accept(OnlyString(sent[0], 61)));
        EXPECT_EQ(service.ClientName(), std::string(kSshdUser) + "@TEST.REALM");
        EXPECT_FALSE(service.ClientFlags().mutual);
        EXPECT_TRUE(service.ClientFlags().integrity);
        EXPECT_TRUE(service.ClientFlags().confidentiality);
        // The realm's tickets are not forwardable: delegation asked for is refused, and the MIC
        // still goes out.
        EXPECT_FALSE(service.ClientFlags().delegation);
        EXPECT_EQ(authenticator.Saw("Delegation request has been rejected."), c.delegation);
        EXPECT_TRUE(service.VerifyMic(MicData(), OnlyString(sent[1], 66)));
    }
}

// sshd takes the user's name only from a mutually authenticated context: it checks the token and
// the MIC and refuses the method, and the session goes on with the next one.
TEST_F(SshdGssTest, SshdRefusesAContextWithoutMutualAuthentication)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    Session session(peer->Port(), kDefaultAlgorithms, "echo logged-in",
                    {KerberosMethod(), PasswordMethod(kSshdPassword)});
    ASSERT_EQ(session.Run(), Ending::Done) << session.cause << "\n" << session.authenticator.Events() << ServerLog();
    EXPECT_EQ(session.manager.result.out, "logged-in\n");
    EXPECT_TRUE(session.authenticator.Saw("Kerberos 5 mechanism successfully negotiated."));
    EXPECT_TRUE(session.authenticator.SawStarting("Authentication failed. Remaining authentication methods: "));
    EXPECT_TRUE(session.authenticator.Saw("Attempting 'password' authentication."));
    const std::string log = ServerLog();
    EXPECT_NE(log.find(std::string("Failed gssapi-with-mic for ") + kSshdUser), std::string::npos) << log;
    EXPECT_EQ(log.find("GSSAPI MIC check failed"), std::string::npos) << log;
}

TEST_F(SshdGssTest, NoTicketIsRefusedWithoutALogin)
{
    TestRealmKdestroy();
    Session session(peer->Port(), kDefaultAlgorithms, "echo logged-in", Kerberos());
    ASSERT_EQ(session.Run(), Ending::CauseToDisconnect);
    EXPECT_EQ(session.reason, SSH::DisconnectAuthCancelledByUser);
    EXPECT_FALSE(session.authenticator.m_authenticated);
    // Without a ticket the Kerberos package cannot be used, so the method is not even attempted.
    EXPECT_FALSE(session.authenticator.Saw("Attempting 'gssapi-with-mic' authentication."))
        << session.authenticator.Events();
}

// NTLM in one process: the user's password is in the mechanism's user file, which gives the client its
// credentials and lets the acceptor check the answer to its challenge.
class GssNtlmTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/gss_ntlm.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::ofstream(m_dir + "/users") << "TESTDOM:ntlmuser:ntlm password\n";
        setenv("NTLM_USER_FILE", (m_dir + "/users").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("NTLM_USER_FILE");
        std::filesystem::remove_all(m_dir);
    }

    std::string m_dir;
};

// NTLM is started with no target name: the negotiate message goes out, the acceptor's challenge is
// answered, and the last token and the MIC over the session's data leave back to back, with no
// SSH_MSG_USERAUTH_GSSAPI_EXCHANGE_COMPLETE.
TEST_F(GssNtlmTest, ExchangeAndMicAsTheMechanismsAcceptorTakesThem)
{
    auto method = std::make_shared<SSH::UserAuthMethodGssApiWithMic>();
    method->mechanisms = {SSH::MechOidNtlm()};
    TestAuthenticator authenticator({method});
    AuthPeer server(authenticator);
    authenticator.Start();
    ASSERT_EQ(server.Sent().size(), 1u); // the request with its one mechanism
    server.Reply([](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, 60);
        SSH::WriteOid(out, SSH::MechOidNtlm());
    });
    std::vector<std::string> sent = server.Sent();
    ASSERT_EQ(sent.size(), 1u) << authenticator.Events();
    const std::string negotiate = OnlyString(sent[0], 61);
    EXPECT_EQ(negotiate.substr(0, 12), std::string("NTLMSSP\0\1\0\0\0", 12));

    TestRealmAcceptor service;
    ASSERT_FALSE(service.Accept(negotiate));
    const std::string challenge = service.Answer();
    ASSERT_FALSE(challenge.empty());
    server.Reply([&](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, 61);
        SSH::WriteString(out, challenge);
    });
    sent = server.Sent();
    ASSERT_EQ(sent.size(), 2u) << authenticator.Events();
    ASSERT_TRUE(service.Accept(OnlyString(sent[0], 61)));
    EXPECT_STREQ(service.ClientName().c_str(), "TESTDOM\\ntlmuser"); // the mechanism counts a final zero in
    EXPECT_TRUE(service.ClientFlags().integrity);
    EXPECT_TRUE(service.ClientFlags().confidentiality);
    EXPECT_TRUE(service.VerifyMic(MicData(), OnlyString(sent[1], 66)));
    EXPECT_TRUE(authenticator.Saw("NTLM mechanism successfully negotiated.")) << authenticator.Events();
}

} // namespace
