// The method objects: display names, committing a password change, secrets revealed only for
// one request, the signers' algorithm check, and real logins against sshd with RSA and DSA keys
// made by ssh-keygen and with a protected password.
#include "clientcfg/UserAuthMethods.h"

#include "testsupport/ssh/SessionClient.h"
#include "testsupport/Files.h"
#include "testsupport/Keys.h"

#include <gtest/gtest.h>

#include <cstdlib>


namespace {

using testsupport::ReadFile;
using testsupport::Text;

// A key made by ssh-keygen in its PEM form (PKCS #1 RSA, or the DSA sequence), as a keypair.
struct GeneratedKey {
    // publicLine is the text of the .pub file, in the form a server's list of authorized keys
    // takes.
    SshKeypair keypair;
    std::string publicLine;
};

GeneratedKey MakeKey(const std::string& path, const std::string& type, const std::string& algorithm)
{
    // The empty passphrase leaves the PEM body unencrypted, so its decoded bytes can go straight
    // into the keypair. ssh-keygen writes the public half beside it as path.pub.
    std::system(("ssh-keygen -q -t " + type + " -m PEM -N '' -f " + path).c_str());
    GeneratedKey key;
    key.keypair.SetPrivateKey(algorithm, testsupport::PemBody(ReadFile(path)));
    key.publicLine = ReadFile(path + ".pub");
    return key;
}

struct Keys {
    // Both keys are read into memory here, because the directory object lasts only until the
    // constructor ends.
    Keys()
    {
        const testsupport::TempDir dir("clientcfg-keys");
        rsa = MakeKey(dir.File("rsa"), "rsa", "ssh-rsa");
        dsa = MakeKey(dir.File("dsa"), "dsa", "ssh-dss");
    }
    GeneratedKey rsa, dsa;
};

// The keys are generated on the first call and then shared, so ssh-keygen runs once per key type
// in a process. Tests get them const and copy a keypair before putting it into a method.
const Keys& TestKeys()
{
    static const Keys keys;
    return keys;
}

// With a label set, the name is the method name, " - ", the label and the slot number; without one
// it is the method name alone.
TEST(UserAuthMethods, DisplayNames)
{
    UserAuthMethodPublicKey key;
    EXPECT_EQ(key.DisplayName(), "publickey");
    key.slotLabel = "slot";
    key.slot = 1;
    EXPECT_EQ(key.DisplayName(), "publickey - slot 1");
    EXPECT_EQ(UserAuthMethodKbdi().DisplayName(), "keyboard-interactive");
    EXPECT_EQ(UserAuthMethodGssApiKeyex(true).MethodName(), UserAuthMethodGssApiKeyex::StaticMethodName());
}

// The method has two members of each password name: its own protected one, and the clear one of
// the SSH base class, which it hides and which is reached by the qualified name. The clear one is
// filled by BeginAttempt and emptied by EndAttempt, so each request needs the pair of calls around
// it.
TEST(UserAuthMethods, PasswordRevealedOnlyForOneRequestAndChangeCommitted)
{
    UserAuthMethodPassword method;
    method.password.Protect("old-pw");
    EXPECT_TRUE(method.SSH::UserAuthMethodPassword::password.empty());
    EXPECT_TRUE(method.password.plain.empty());
    method.BeginAttempt();
    EXPECT_EQ(Text(method.SSH::UserAuthMethodPassword::password), "old-pw");
    EXPECT_FALSE(method.change);
    method.EndAttempt();
    EXPECT_TRUE(method.SSH::UserAuthMethodPassword::password.empty());

    EXPECT_TRUE(method.Succeeded()); // no change: the password stays
    EXPECT_EQ(Text(method.password.Reveal()), "old-pw");

    // A change needs both the flag and a new password. Succeeded then makes the new password the
    // current one and resets both, otherwise the next request would ask for the change again.
    method.changePassword = true;
    method.newPassword.Protect("new-pw");
    method.BeginAttempt();
    EXPECT_TRUE(method.change);
    EXPECT_EQ(Text(method.SSH::UserAuthMethodPassword::newPassword), "new-pw");
    method.EndAttempt();
    EXPECT_TRUE(method.Succeeded());
    EXPECT_FALSE(method.changePassword);
    EXPECT_TRUE(method.newPassword.IsEmpty());
    method.BeginAttempt(); // the next request sends the former new password, unchanged
    EXPECT_EQ(Text(method.SSH::UserAuthMethodPassword::password), "new-pw");
    EXPECT_FALSE(method.change);
    method.EndAttempt();
}

// Responses are stored under their prompt's index and sent as a plain list in that order, so the
// indexes must run from 0 without a gap.
TEST(UserAuthMethods, KbdiResponsesByPromptIndex)
{
    UserAuthMethodKbdi method;
    method.isResponse = true;
    method.responses[0].Protect("a");
    method.responses[1].Protect("b");
    method.BeginAttempt();
    ASSERT_EQ(method.SSH::UserAuthMethodKbdi::responses.size(), 2u);
    EXPECT_EQ(Text(method.SSH::UserAuthMethodKbdi::responses[1]), "b");
    EXPECT_TRUE(method.responsesReady);
    method.EndAttempt();
    EXPECT_TRUE(method.SSH::UserAuthMethodKbdi::responses.empty());
    // Unlike the password method, this one answers false here even after a complete attempt.
    EXPECT_FALSE(method.Succeeded());

    // Two responses at indexes 0 and 2 leave prompt 1 unanswered; sending them as a list would
    // give "c" to the wrong prompt, so the attempt is refused.
    UserAuthMethodKbdi gap;
    gap.isResponse = true;
    gap.responses[0].Protect("a");
    gap.responses[2].Protect("c");
    try {
        gap.BeginAttempt();
        FAIL() << "no exception";
    } catch (const TException& e) {
        EXPECT_STREQ(e.what(), "Invalid info response count.");
    }
}

TEST(UserAuthMethods, SignersCheckTheAlgorithm)
{
    EXPECT_NO_THROW(RsaSigner{TestKeys().rsa.keypair});
    EXPECT_NO_THROW(DssSigner{TestKeys().dsa.keypair});
    // The unary plus turns each lambda into a plain function pointer. Without it the two would
    // have different types and the braced list could not be deduced.
    for (auto make : {+[] { RsaSigner signer(TestKeys().dsa.keypair); }, +[] { DssSigner signer(TestKeys().rsa.keypair); }}) {
        try {
            make();
            ADD_FAILURE() << "no exception";
        } catch (const CryptoPP::InvalidArgument& e) {
            EXPECT_EQ(e.GetWhat(), "incompatible algorithm id");
        }
    }
    // The factory picks the signer from the keypair itself, and the private key comes out through
    // the caller's block, which wipes it on release.
    CryptoPP::SecByteBlock privateKey;
    EXPECT_TRUE(MakeKeypairSigner(TestKeys().rsa.keypair)->OpenPrivateKey(privateKey));
    EXPECT_FALSE(privateKey.empty());
}

// An empty context must also drop the ": " separator, so the text starts with the error itself.
TEST(UserAuthMethods, CryptBlockErrorText)
{
    ErrorInfo errors;
    errors.AddError("MAC check failed");
    EXPECT_STREQ(CryptBlockError("", errors).what(), "[Error] MAC check failed");
    EXPECT_STREQ(CryptBlockError("Decrypting", errors).what(), "Decrypting: [Error] MAC check failed");
}

TEST(UserAuthMethods, CopiesAreMemberWise)
{
    UserAuthMethodPublicKey key;
    key.keypair = TestKeys().dsa.keypair;
    key.slot = 3;
    key.slotLabel = "position";
    std::vector<SSH::UserAuthMethodPtr> list;
    AppendMethodCopy(list, key);
    // The list holds base pointers; the cast relies on the copy having kept the full type of the
    // method it was made from.
    const auto& copy = static_cast<const UserAuthMethodPublicKey&>(*list.at(0));
    EXPECT_EQ(copy.DisplayName(), "publickey - position 3");
    EXPECT_EQ(Text(copy.keypair.GetBlob()), Text(key.keypair.GetBlob()));
}

// Logs in to a real sshd with the given methods. All tests of the fixture share one server, so
// they must not change its state for each other.
class SshdLogin : public testing::Test {
protected:
    static SshTest::SshdPeer& Peer()
    {
        // Newer OpenSSH servers refuse these two algorithms by default; the plus adds them to the
        // default list instead of replacing it.
        static SshTest::SshdPeer peer("PubkeyAcceptedAlgorithms +ssh-dss,ssh-rsa\n");
        // The static initializer runs its lambda once, so the keys are authorized a single time
        // however many tests ask for the peer. The two public lines are joined with no separator,
        // so each must bring its own line end.
        static const bool authorized = [] {
            if (peer.Available())
                peer.AuthorizeKeys(TestKeys().rsa.publicLine + TestKeys().dsa.publicLine);
            return true;
        }();
        (void)authorized;
        return peer;
    }

    // A login counts only if the remote command also ran and its output came back. The ASSERT
    // macros leave just this helper, so a caller's later checks still run after a failure.
    void ExpectLogin(std::vector<SSH::UserAuthMethodPtr> methods)
    {
        SshTest::SshdPeer& peer = Peer();
        ASSERT_TRUE(peer.Available()) << peer.Failure();
        SshTest::Session session(peer.Port(), SshTest::kDefaultAlgorithms, "echo logged-in", std::move(methods));
        ASSERT_EQ(session.Run(), SshTest::Ending::Done) << session.cause << session.authenticator.Events();
        EXPECT_EQ(session.manager.result.out, "logged-in\n");
    }
};

std::shared_ptr<UserAuthMethodPublicKey> KeyMethod(const SshKeypair& keypair)
{
    auto method = std::make_shared<UserAuthMethodPublicKey>();
    method->keypair = keypair;
    return method;
}

TEST_F(SshdLogin, PublicKeyRsa) { ExpectLogin({KeyMethod(TestKeys().rsa.keypair)}); }

TEST_F(SshdLogin, PublicKeyDsa) { ExpectLogin({KeyMethod(TestKeys().dsa.keypair)}); }

// The session gets a shared pointer to the same method object, so the test can check afterwards
// that no clear password stayed in it.
TEST_F(SshdLogin, ProtectedPassword)
{
    auto method = std::make_shared<UserAuthMethodPassword>();
    method->password.Protect(SshTest::kSshdPassword);
    ExpectLogin({method});
    EXPECT_TRUE(method->SSH::UserAuthMethodPassword::password.empty());
}

} // namespace
