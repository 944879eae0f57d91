// "gssapi-with-mic" against a real sshd and a Kerberos realm of the test's own: a login with a
// ticket, and without one a refusal made here, before any token goes to the server.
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
    const std::vector<std::string>& events = session.authenticator.events;
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& line) {
        return line.rfind("Authentication failed. AcquireCredentialsHandle() failed: ", 0) == 0;
    }));
}

} // namespace
