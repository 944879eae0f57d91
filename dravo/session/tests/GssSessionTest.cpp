// GSS-API methods of a session against sshd with a Kerberos realm, each with the lines it prints in
// order: "gssapi-with-mic", GSS-API key exchange with "gssapi-keyex", the menu's "x" entry only after
// such an exchange, and without a ticket no GSS-API method at all, on the menu or from the command
// line. The methods ask with an empty user name, for a server that takes the user from the ticket;
// sshd refuses such a request as an invalid user before it names a mechanism.
#include "dravo/session/tests/AuthRunSupport.h"
#include "testsupport/TestRealm.h"

#include <gtest/gtest.h>

namespace {

using namespace sessiontest;

class GssSession : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SshTest::StartTestRealm();
        peer = new SshTest::SshdPeer(std::string(kSftp) +
                                     "GSSAPIAuthentication yes\nGSSAPIKeyExchange yes\n"
                                     "GSSAPIKexAlgorithms gss-group1-sha1-,gss-gex-sha1-\n"
                                     "GSSAPIStrictAcceptorCheck no\n");
    }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
        SshTest::StopTestRealm();
    }
    void SetUp() override
    {
        ASSERT_TRUE(SshTest::TestRealmRunning()) << "the Kerberos realm did not start: " << SshTest::TestRealmFailure();
        ASSERT_TRUE(peer->Available()) << peer->Failure();
    }

    static inline SshTest::SshdPeer* peer = nullptr;
    TempDir dir;
};

// The command line's GSS-API methods ask with an empty user name, for a server that takes the
// user from the ticket; sshd refuses such a request as an invalid user.
// How often sshd has refused a request with an empty user name (the name between the blanks).
size_t EmptyUserRefusals(const SshTest::SshdPeer& sshd)
{
    const std::string log = ReadFile(sshd.Dir() + "/log");
    const std::string refusal = "Invalid user  from";
    size_t count = 0;
    for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1))
        ++count;
    return count;
}

TEST_F(GssSession, MethodsAskWithAnEmptyUserName)
{
    ASSERT_TRUE(SshTest::TestRealmKinitAs(SshTest::kSshdUser));
    const std::string login = Target(*peer, "localhost") + TrustHostKeys(*peer);
    const std::vector<AuthCase> cases = {
        {"gssapi-with-mic",
         login + " -unat -gma -krb",
         {},
         {"Attempting 'gssapi-with-mic' authentication.", "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"},
         103,
         false},
        {"GSS-API key exchange and gssapi-keyex",
         login + " -unat -sspi=y -gka",
         {},
         {"Key exchange: gss-", "Attempting 'gssapi-keyex' authentication.",
          "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"},
         103,
         false},
        {"after a GSS-API key exchange the menu offers gssapi-keyex first",
         login + " -sspi=y",
         {{"Method (", ""}, {"Method (", "c"}}, // x, the default, then cancel the menu shown again
         {"Key exchange: gss-", "x) gssapi-keyex", "Method (x - default):",
          "Attempting 'gssapi-keyex' authentication.", "Method (", "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
         103,
         true,
         false},
    };
    for (const AuthCase& c : cases) {
        const size_t before = EmptyUserRefusals(*peer);
        RunAuthCase(c, dir);
        EXPECT_GT(EmptyUserRefusals(*peer), before) << c.what << "\n" << ReadFile(peer->Dir() + "/log");
    }
    RunAuthCase({"without one it does not",
                 login,
                 {{"Method (", "c"}},
                 {"m) gssapi-with-mic", "Method (", "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
                 103,
                 true,
                 false,
                 {") gssapi-keyex"}},
                dir);
    SshTest::TestRealmKdestroy();
    // Without a ticket the Kerberos package cannot be used: no GSS-API key exchange, and neither
    // GSS-API method is attempted, so no request reaches the server.
    const size_t before = EmptyUserRefusals(*peer);
    RunAuthCase({"no ticket",
                 login + " -unat -sspi=y -gka -gma -krb",
                 {},
                 {"Key exchange: diffie-hellman-", "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"},
                 103,
                 false,
                 true,
                 {"Key exchange: gss-", "Attempting 'gssapi-keyex' authentication.",
                  "Attempting 'gssapi-with-mic' authentication."}},
                dir);
    EXPECT_EQ(EmptyUserRefusals(*peer), before) << ReadFile(peer->Dir() + "/log");
}

// The menu offers "gssapi-with-mic", as its default until it has been tried, only while the credential
// cache holds a ticket; without one it offers no GSS-API method and defaults to the password.
TEST_F(GssSession, MenuOffersGssApiOnlyWithATicket)
{
    const std::string login = Target(*peer, "localhost") + TrustHostKeys(*peer);
    ASSERT_TRUE(SshTest::TestRealmKinitAs(SshTest::kSshdUser));
    RunAuthCase({"with a ticket",
                 login,
                 {{"Method (", ""}, {"Method (", "c"}}, // m, the default, then cancel the menu shown again
                 {"m) gssapi-with-mic", "mk) Kerberos 5 only", "Method (m - default):",
                  "Attempting 'gssapi-with-mic' authentication.", "Method (p - default):",
                  "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
                 103,
                 true,
                 false},
                dir);
    SshTest::TestRealmKdestroy();
    RunAuthCase({"without one",
                 login,
                 {{"Method (", "c"}},
                 {"p) password", "Method (p - default):", "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
                 103,
                 true,
                 false,
                 {"gssapi-with-mic", "gssapi-keyex", "Kerberos 5 only", "NTLM only"}},
                dir);
}

} // namespace
