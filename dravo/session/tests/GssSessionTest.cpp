// GSS-API logins of a session against sshd with a Kerberos realm: "gssapi-with-mic", GSS-API key
// exchange with "gssapi-keyex", and no ticket.
#include "dravo/session/tests/SessionTestSupport.h"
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
    const std::string login = Target(*peer, "localhost") + TrustHostKeys(*peer) + " -unat";
    struct Case {
        const char* scenario;
        std::string arguments;
        const char* line;
    } cases[] = {
        {"gssapi-with-mic", login + " -gma -krb", "Kerberos 5 mechanism successfully negotiated."},
        {"GSS-API key exchange and gssapi-keyex", login + " -sspi=y -gka", "Key exchange: gss-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Outcome run = Session(c.arguments, dir);
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Authentication completed."), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 0) << run.output << ReadFile(peer->Dir() + "/log");
    }
    SshTest::TestRealmKdestroy();
    const Outcome refused = Session(login + " -gma -krb", dir);
    EXPECT_NE(refused.output.find("SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"), std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.status, 103) << refused.output;
}

} // namespace
