// "gssapi-with-mic" against a real sshd and a Kerberos realm of the test's own: a login with a
// ticket, and without one a refusal made here, before the method is attempted.
#include "ssh2/sshlib/tests/SessionClient.h"
#include "ssh2/sshlib/tests/SshdPeer.h"

#include "ssh2/sshlib/tests/TestRealm.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace SshTest;

namespace {

class SshdGssTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartTestRealm();
        peer = new SshdPeer("GSSAPIAuthentication yes\nGSSAPIStrictAcceptorCheck no\n");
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

    static std::vector<SSH::UserAuthMethodPtr> Kerberos()
    {
        auto method = std::make_shared<SSH::UserAuthMethodGssApiWithMic>();
        method->mechanisms = {SSH::MechOidKerberos5()};
        return {method};
    }

    static inline SshdPeer* peer = nullptr;
};

TEST_F(SshdGssTest, TicketLogsIn)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    Session session(peer->Port(), kDefaultAlgorithms, "echo logged-in", Kerberos());
    ASSERT_EQ(session.Run(), Ending::Done) << session.cause << "\n" << session.authenticator.Events()
                                           << std::ifstream(peer->Dir() + "/log").rdbuf();
    EXPECT_EQ(session.manager.result.out, "logged-in\n");
    EXPECT_TRUE(session.authenticator.Saw("Kerberos 5 mechanism successfully negotiated."));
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

} // namespace
