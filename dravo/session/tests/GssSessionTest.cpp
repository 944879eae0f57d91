// GSS-API methods of a session against sshd with a Kerberos realm: "gssapi-with-mic" and GSS-API
// key exchange with "gssapi-keyex", both asked with an empty user name.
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

// The command line's GSS-API methods ask with an empty user name, for a server that takes the
// user from the ticket; sshd refuses such a request as an invalid user.
TEST_F(GssSession, CommandLineMethodsAskWithAnEmptyUserName)
{
    ASSERT_TRUE(SshTest::TestRealmKinitAs(SshTest::kSshdUser));
    const std::string login = Target(*peer, "localhost") + TrustHostKeys(*peer) + " -unat";
    struct Case {
        const char* scenario;
        std::string arguments;
        const char* line;
    } cases[] = {
        {"gssapi-with-mic", login + " -gma -krb", "Attempting 'gssapi-with-mic' authentication."},
        {"GSS-API key exchange and gssapi-keyex", login + " -sspi=y -gka", "Key exchange: gss-"},
    };
    const auto refusals = [this] {
        const std::string log = ReadFile(peer->Dir() + "/log");
        const std::string refusal = "Invalid user  from"; // the user name between the blanks is empty
        size_t count = 0;
        for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1))
            ++count;
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const size_t before = refusals();
        const Outcome run = Session(c.arguments, dir);
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_GT(refusals(), before) << ReadFile(peer->Dir() + "/log");
        EXPECT_NE(run.output.find("SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 103) << run.output;
    }
    SshTest::TestRealmKdestroy();
}

} // namespace
