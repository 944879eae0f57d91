// Sessions against a real OpenSSH server: key exchange with every method, host-key algorithm,
// cipher and MAC both sides have, a command run in a session channel, re-exchange forced by
// volume in the middle of a transfer, and servers that disconnect or die.
#include "testsupport/ssh/SessionClient.h"
#include "testsupport/SshdPeer.h"

#include <cryptopp/sha.h>

#include <gtest/gtest.h>

#include <memory>

using namespace SshTest;

namespace {

SshdPeer& Server()
{
    static SshdPeer peer("MaxAuthTries 2\n");
    return peer;
}

// A session against the shared server that logs in with a password.
class PasswordSession : public Session {
public:
    PasswordSession(const Algorithms& algorithms, std::string command, std::string input = "",
                    const std::string& password = kSshdPassword)
        : Session(Server().Port(), algorithms, std::move(command), {PasswordMethod(password)}, std::move(input))
    {
    }
};

class SshdTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Server().Available()) << Server().Failure();
    }
};

class SshdAlgorithmTest : public SshdTest, public testing::WithParamInterface<Algorithms> {};

// Each key exchange method, host-key algorithm, cipher and MAC appears in at least one row.
const Algorithms kAlgorithmRows[] = {
    {"diffie-hellman-group14-sha1", "ssh-rsa", "aes128-cbc", "hmac-sha1"},
    {"diffie-hellman-group1-sha1", "ssh-dss", "aes256-cbc", "hmac-md5"},
    {"diffie-hellman-group-exchange-sha1", "ssh-rsa", "3des-cbc", "hmac-sha1-96"},
    {"diffie-hellman-group-exchange-sha1", "ssh-dss", "aes128-cbc", "hmac-md5-96"},
    {"diffie-hellman-group14-sha1", "ssh-dss", "3des-cbc", "hmac-sha1"},
};

TEST_P(SshdAlgorithmTest, ExecRunsACommandAndReportsItsExitStatus)
{
    PasswordSession session(GetParam(), "echo out-text; echo err-text >&2; exit 7");
    ASSERT_EQ(session.Run(), Ending::Done) << session.cause;
    EXPECT_EQ(session.manager.result.out, "out-text\n");
    EXPECT_EQ(session.manager.result.err, "err-text\n");
    EXPECT_EQ(session.manager.result.exitStatus, 7u);
    EXPECT_EQ(session.hostKeys.asked, 1);
    EXPECT_EQ(session.hostKeys.seenAlgorithm, GetParam().hostKey);
}

INSTANTIATE_TEST_SUITE_P(Sshd, SshdAlgorithmTest, testing::ValuesIn(kAlgorithmRows));

const Algorithms kDefaultRow = kDefaultAlgorithms;

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919) >> 5);
    return bytes;
}

TEST_F(SshdTest, VolumeReexchangeInTheMiddleOfATransferLosesNoByte)
{
    const std::string input = Pattern(3 * 1024 * 1024 + 123);
    PasswordSession session(kDefaultRow, "cat", input);
    session.manager.m_rekeyBytes = 512 * 1024;
    ASSERT_EQ(session.Run(), Ending::Done) << session.cause;
    EXPECT_GE(session.manager.exchanges, 5);
    EXPECT_EQ(session.manager.result.out.size(), input.size());
    EXPECT_TRUE(session.manager.result.out == input);
    EXPECT_EQ(session.manager.result.exitStatus, 0u);
    EXPECT_EQ(session.hostKeys.asked, 1);
}

// The session ends after the third exchange, while the command still runs and sends nothing: only
// age can have started the two after the first.
TEST_F(SshdTest, AgeReexchangeRenewsKeysOfAnIdleSession)
{
    PasswordSession session(kDefaultRow, "echo started; sleep 50; echo finished");
    session.manager.m_rekeySeconds = 1;
    const ExecResult& result = session.manager.result;
    session.manager.doneWhen = [&] { return session.manager.exchanges >= 3 && !result.out.empty(); };
    ASSERT_EQ(session.Run(), Ending::Done) << session.cause;
    EXPECT_GE(session.manager.exchanges, 3);
    EXPECT_EQ(result.out, "started\n");
    EXPECT_EQ(session.hostKeys.asked, 1);
}

// Once the command runs, each keep-alive asks for an answer and the next one goes out only after
// bytes have come: two after the command's output, and no NotResponding, show an answered one.
TEST_F(SshdTest, KeepAliveIsAnsweredOnAnIdleSession)
{
    PasswordSession session(kDefaultRow, "echo started; sleep 50; echo finished");
    session.manager.m_keepAliveInterval = 1;
    session.manager.m_keepAliveTimeout = 30;
    const ExecResult& result = session.manager.result;
    int beforeOutput = -1;
    session.manager.doneWhen = [&] {
        if (result.out.empty())
            return false;
        if (beforeOutput < 0)
            beforeOutput = session.manager.keepAlives;
        return session.manager.keepAlives >= beforeOutput + 2;
    };
    ASSERT_EQ(session.Run(), Ending::Done) << session.cause;
    EXPECT_EQ(result.out, "started\n");
}

TEST_F(SshdTest, ServerThatStopsAnsweringKeepAliveEndsTheLoop)
{
    PasswordSession session(kDefaultRow, "echo started; sleep 30");
    session.manager.m_keepAliveInterval = 1;
    session.manager.m_keepAliveTimeout = 1;
    int stopped = 0;
    const Ending ending = session.Run([&stopped] { stopped = Server().KillSessions(SIGSTOP); });
    Server().KillSessions();
    EXPECT_GE(stopped, 1);
    EXPECT_EQ(ending, Ending::NotResponding);
    EXPECT_EQ(session.manager.DisconnectOriginOf(), SSH::Manager::NotDisconnected);
}

TEST_F(SshdTest, ServerThatDisconnectsEndsTheLoopWithItsReason)
{
    const std::vector<SSH::UserAuthMethodPtr> wrong(3, PasswordMethod("wrong password"));
    Session session(Server().Port(), kDefaultRow, "true", wrong);
    EXPECT_EQ(session.Run(), Ending::RemoteDisconnect);
    EXPECT_EQ(session.manager.DisconnectOriginOf(), SSH::Manager::DisconnectedByPeer);
    EXPECT_EQ(session.manager.DisconnectReason(), SSH::DisconnectProtocolError);
}

TEST_F(SshdTest, ServerKilledInTheMiddleEndsTheLoop)
{
    PasswordSession session(kDefaultRow, "echo started; sleep 30");
    int killed = 0;
    const Ending ending = session.Run([&killed] { killed = Server().KillSessions(); });
    EXPECT_GE(killed, 1);
    EXPECT_EQ(ending, Ending::RemoteDisconnect) << session.cause;
    EXPECT_EQ(session.manager.DisconnectOriginOf(), SSH::Manager::NotDisconnected);
}

TEST_F(SshdTest, NoCommonCipherEndsTheSessionAsAKeyExchangeFailure)
{
    PasswordSession session({"diffie-hellman-group14-sha1", "ssh-rsa", "twofish-cbc", "hmac-sha1"}, "true");
    EXPECT_EQ(session.Run(), Ending::CauseToDisconnect);
    EXPECT_EQ(session.manager.DisconnectOriginOf(), SSH::Manager::DisconnectedByUs);
    EXPECT_EQ(session.manager.DisconnectReason(), SSH::DisconnectKeyExchangeFailed);
}

} // namespace
