// GSS-API logins of a session against sshd with a Kerberos realm, each with the lines it prints in
// order: "gssapi-with-mic", GSS-API key exchange with "gssapi-keyex", the menu's "x" entry only
// after such an exchange, and no ticket.
#include "dravo/session/tests/AuthRunSupport.h"
#include "ssh2/sshlib/tests/TestRealm.h"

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

TEST_F(GssSession, Logins)
{
    ASSERT_TRUE(SshTest::TestRealmKinitAs(SshTest::kSshdUser));
    const std::string login = Target(*peer, "localhost") + TrustHostKeys(*peer);
    const std::vector<AuthCase> cases = {
        {"gssapi-with-mic",
         login + " -unat -gma -krb",
         {},
         {"Attempting 'gssapi-with-mic' authentication.", "Kerberos 5 mechanism successfully negotiated.",
          "Authentication completed."},
         0,
         false},
        {"GSS-API key exchange and gssapi-keyex",
         login + " -unat -sspi=y -gka",
         {},
         {"Key exchange: gss-", "Attempting 'gssapi-keyex' authentication.", "Authentication completed."},
         0,
         false},
        {"after a GSS-API key exchange the menu offers gssapi-keyex first",
         login + " -sspi=y",
         {{"Method (x - default):", ""}},
         {"Key exchange: gss-", "x) gssapi-keyex", "Method (x - default):",
          "Attempting 'gssapi-keyex' authentication.", "Authentication completed."},
         0,
         true,
         false},
        {"without one it does not",
         login,
         {{"Method (", "c"}},
         {"m) gssapi-with-mic", "Method (", "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
         103,
         true,
         false,
         {") gssapi-keyex"}},
    };
    for (const AuthCase& c : cases)
        RunAuthCase(c, dir);
    SshTest::TestRealmKdestroy();
    RunAuthCase({"no ticket",
                 login + " -unat -gma -krb",
                 {},
                 {"Attempting 'gssapi-with-mic' authentication.",
                  "Warning: Authentication failed. AcquireCredentialsHandle() failed:",
                  "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"},
                 103,
                 false},
                dir);
}

} // namespace
