// User authentication against a real OpenSSH server: password, keyboard-interactive through PAM,
// publickey with RSA and DSA keys made by ssh-keygen, each refused with the wrong secret; the
// method walk when the server allows only some methods, a partial-success chain, and the end of
// a session whose methods run out or whose method choice is cancelled.
#include "testsupport/ssh/SessionClient.h"
#include "testsupport/SshdPeer.h"
#include "testsupport/Files.h"
#include "testsupport/Keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace SshTest;

namespace {

using testsupport::ReadFile;

// A key made by ssh-keygen and rewritten as PKCS #8, with its public line.
struct TestKey {
    std::shared_ptr<const SSH::UserKeypair> keypair;
    std::string publicLine;
};

TestKey MakeKey(const std::string& path, const std::string& type, const std::string& algorithm)
{
    std::system(("ssh-keygen -q -t " + type + " -N '' -f " + path + " && ssh-keygen -q -p -m PKCS8 -N '' -f " +
                 path + " >/dev/null")
                    .c_str());
    return {std::make_shared<SSH::UserKeypair>(algorithm, testsupport::PemBody(ReadFile(path))),
            ReadFile(path + ".pub")};
}

SSH::UserAuthMethodPtr KeyMethod(const TestKey& key)
{
    return std::make_shared<SSH::UserAuthMethodPublicKey>(key.keypair);
}

SSH::UserAuthMethodPtr KbdiMethod()
{
    return std::make_shared<SSH::UserAuthMethodKbdi>();
}

// Two keys per algorithm, made once; the first of each is authorized on every server.
struct KeySet {
    TestKey rsa, dsa, otherRsa, otherDsa;
};

const KeySet& Keys()
{
    // The key files, removed at exit.
    static const testsupport::TempDir keyDir("sshlib-keys");
    const std::string dir = keyDir.File("user_");
    static const KeySet keys{MakeKey(dir + "rsa", "rsa", "ssh-rsa"), MakeKey(dir + "dsa", "dsa", "ssh-dss"),
                             MakeKey(dir + "rsa2", "rsa", "ssh-rsa"), MakeKey(dir + "dsa2", "dsa", "ssh-dss")};
    return keys;
}

// One sshd per configuration, started on first use.
SshdPeer& Peer(const std::string& config)
{
    static std::map<std::string, std::unique_ptr<SshdPeer>> peers;
    std::unique_ptr<SshdPeer>& peer = peers[config];
    if (!peer) {
        peer = std::make_unique<SshdPeer>(config);
        peer->AuthorizeKeys(Keys().rsa.publicLine + Keys().dsa.publicLine);
    }
    return *peer;
}

constexpr char kWithKbdi[] = "KbdInteractiveAuthentication yes\n";
const SSH::UiAuthSettings kUnattended{true, false, false};

class SshdAuthTest : public testing::Test {
protected:
    Ending Login(const std::string& config, std::vector<SSH::UserAuthMethodPtr> methods, std::string kbdiAnswer = "",
                 SSH::UiAuthSettings settings = {})
    {
        SshdPeer& peer = Peer(config);
        session = std::make_unique<Session>(peer.Port(), kDefaultAlgorithms, "echo logged-in", std::move(methods), "",
                                            std::move(kbdiAnswer), settings);
        if (!peer.Available()) {
            session->cause = "sshd did not start: " + peer.Failure();
            return Ending::Other;
        }
        return session->Run();
    }
    void ExpectLoggedIn(Ending ending) const
    {
        ASSERT_EQ(ending, Ending::Done) << session->cause;
        EXPECT_EQ(session->manager.result.out, "logged-in\n");
        EXPECT_TRUE(session->authenticator.Saw("Authentication completed."));
    }
    // Refused, then the method choice (no method left to offer) is cancelled: never a success.
    void ExpectRefused(Ending ending) const
    {
        ASSERT_EQ(ending, Ending::CauseToDisconnect) << session->cause;
        EXPECT_EQ(session->reason, SSH::DisconnectAuthCancelledByUser);
        EXPECT_EQ(session->cause, "user authentication canceled");
        EXPECT_FALSE(session->authenticator.m_authenticated);
        EXPECT_TRUE(session->manager.result.out.empty());
    }

    std::unique_ptr<Session> session;
};

struct MethodCase {
    const char* name;
    std::vector<SSH::UserAuthMethodPtr> (*methods)(bool right);
    const char* rightAnswer;
    const char* wrongAnswer;
    int questions; // the requests the user was asked to answer on the way to the login
};

// PAM's keyboard-interactive asks for the password, then closes with a request without prompts,
// which is answered without asking.
const MethodCase kMethodCases[] = {
    {"password", [](bool right) { return std::vector{PasswordMethod(right ? kSshdPassword : "wrong")}; }, "", "", 0},
    {"keyboard-interactive", [](bool) { return std::vector{KbdiMethod()}; }, kSshdPassword, "wrong", 1},
    {"ssh-rsa key", [](bool right) { return std::vector{KeyMethod(right ? Keys().rsa : Keys().otherRsa)}; }, "", "",
     0},
    {"ssh-dss key", [](bool right) { return std::vector{KeyMethod(right ? Keys().dsa : Keys().otherDsa)}; }, "", "",
     0},
};

TEST_F(SshdAuthTest, EachMethodLogsInWithTheRightSecretAndIsRefusedWithTheWrongOne)
{
    for (const MethodCase& c : kMethodCases) {
        SCOPED_TRACE(c.name);
        ExpectLoggedIn(Login(kWithKbdi, c.methods(true), c.rightAnswer));
        EXPECT_EQ(session->authenticator.queries, c.questions) << session->authenticator.Events();
        ExpectRefused(Login(kWithKbdi, c.methods(false), c.wrongAnswer));
        EXPECT_TRUE(session->authenticator.SawStarting("Authentication failed. Remaining authentication methods: '"))
            << session->authenticator.Events();
    }
}

TEST_F(SshdAuthTest, MethodsTheServerDoesNotAllowAreSkippedWithoutARequest)
{
    ExpectLoggedIn(Login("AuthenticationMethods password\n",
                         {KeyMethod(Keys().rsa), KbdiMethod(), PasswordMethod(kSshdPassword)}));
    const TestAuthenticator& auth = session->authenticator;
    EXPECT_TRUE(auth.Saw("Attempting 'publickey' authentication."));
    EXPECT_FALSE(auth.Saw("Attempting 'keyboard-interactive' authentication."));
    EXPECT_TRUE(auth.Saw("Attempting 'password' authentication."));
}

TEST_F(SshdAuthTest, AcceptanceQueryIsAnsweredAndTheSignedRequestFollows)
{
    auto query = std::make_shared<SSH::UserAuthMethodPublicKey>(Keys().rsa.keypair);
    query->sign = false;
    ExpectLoggedIn(Login(kWithKbdi, {query, KeyMethod(Keys().rsa)}));
    EXPECT_TRUE(session->authenticator.SawStarting("Authentication succeeded. The keypair has been accepted. "
                                                   "Remaining authentication methods: '"))
        << session->authenticator.Events();
}

TEST_F(SshdAuthTest, PartialSuccessChainsTheMethodsTheServerAsksFor)
{
    ExpectLoggedIn(Login("AuthenticationMethods publickey,password\n",
                         {KeyMethod(Keys().dsa), PasswordMethod(kSshdPassword)}));
    EXPECT_TRUE(session->authenticator.Saw(
        "Authentication succeeded. Additional authentication is required. Remaining authentication methods: "
        "'password'."))
        << session->authenticator.Events();
    EXPECT_EQ(session->authenticator.succeededMethods, 2u);
}

TEST_F(SshdAuthTest, RunningOutOfMethodsUnattendedEndsWithNoMethodsAvailable)
{
    ASSERT_EQ(Login(kWithKbdi, {PasswordMethod("wrong")}, "", kUnattended), Ending::CauseToDisconnect)
        << session->cause;
    EXPECT_EQ(session->reason, SSH::DisconnectNoMoreAuthMethods);
    EXPECT_EQ(session->cause, "no authentication methods available");
    EXPECT_EQ(session->manager.DisconnectOriginOf(), SSH::Manager::DisconnectedByUs);
}

} // namespace
