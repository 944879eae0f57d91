// dravo's authentication against a real sshd with PAM and a banner: the lines each login prints, in
// order, on a terminal under tmux and from redirected input. Password, keyboard-interactive (PAM's
// closing request without prompts, an expired password changed through PAM), RSA and DSA keypair
// files, a store keypair tested for acceptance and then signed, the method menu's password change
// and the ways a login is refused or cancelled.
#include "clientcfg/KeypairStore.h"
#include "clientcfg/SecretBox.h"
#include "testsupport/clientcfg/ClientKeys.h"
#include "dravo/session/tests/AuthRunSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testsupport;
using namespace sessiontest;
using SshTest::kSshdPassword;

// The account is created on the test machine by SetUpTestSuite if it is missing, and it is left
// there afterwards.
constexpr char kExpiredUser[] = "dravoexpired";
constexpr char kExpiredPassword[] = "Old-pw-19x";
constexpr char kChangedPassword[] = "Nw-pass-8831x";
constexpr char kStorePassphrase[] = "Store-pp-4";
// The end of the "Remaining authentication methods" lines, with the methods in the order they must
// be printed, including the closing quote and full stop.
constexpr char kServerMethods[] = "'publickey,password,keyboard-interactive'.";

// One sshd and one banner file serve the whole suite, since starting a server for each test would
// be repeated work; the temporary directory belongs to the single test.
class AuthRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test runs going on at the same time from overwriting each other's
        // banner.
        banner = "/tmp/dravo-auth-banner-" + std::to_string(getpid());
        // Its escape character must not reach the terminal: the sequence after it shows as text.
        WriteFile(banner, "Welcome to the test server\nSecond line\x1b[7m of the banner\n");
        peer = new SshTest::SshdPeer(std::string(kSftp) + "KbdInteractiveAuthentication yes\nBanner " + banner + "\n");
        // Leaves without an assertion; SetUp then fails each test with the peer's own reason, and
        // the keys and the account are not prepared for nothing.
        if (!peer->Available())
            return;
        // PEM format is asked for because the Keypairs test takes the body of the RSA file to
        // build its store record.
        for (const char* type : {"rsa", "dsa"})
            Shell("ssh-keygen -q -t " + std::string(type) + " -m PEM -N '' -f " + peer->Dir() + "/user_" + type);
        peer->AuthorizeKeys(ReadFile(peer->Dir() + "/user_rsa.pub") + ReadFile(peer->Dir() + "/user_dsa.pub"));
        // The account is added just when id does not find it, so a repeated run reuses it. Its
        // password is set later, by Run.
        Shell(std::string("id ") + kExpiredUser + " >/dev/null 2>&1 || useradd -m " + kExpiredUser);
    }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
        std::remove(banner.c_str());
    }
    // A fatal failure in SetUp keeps the test body from running, so no case starts against a
    // server that is not there.
    void SetUp() override { ASSERT_TRUE(peer->Available()) << peer->Failure(); }

    // The target and the host-key arguments common to the logins. The cases have no step for a
    // host-key question, so these arguments have to settle it beforehand.
    static std::string Login(const std::string& user = SshTest::kSshdUser)
    {
        return user + "@127.0.0.1:" + std::to_string(peer->Port()) + TrustHostKeys(*peer);
    }
    // Each case run each way it names; an expired account has its old password again, expired.
    void Run(const std::vector<AuthCase>& cases, bool expiredAccount = false)
    {
        // The order matters: chpasswd records today as the day of the last change, and chage -d 0
        // then sets that day back to zero, which forces a new password at the next login. The
        // other way round the account would not be expired.
        const auto expire = [] {
            Shell(std::string("echo '") + kExpiredUser + ":" + kExpiredPassword + "' | chpasswd && chage -d 0 " +
                  kExpiredUser);
        };
        // RunAuthCase calls the function before each way of running, not once per case. The
        // redirected run comes first and changes the password, so the terminal run would fail at
        // the old one without this reset. The nullptr becomes an empty function, which is skipped.
        for (const AuthCase& c : cases)
            RunAuthCase(c, dir, expiredAccount ? std::function<void()>(expire) : nullptr);
    }

    static SshTest::SshdPeer* peer;
    static std::string banner;
    TempDir dir;
};

SshTest::SshdPeer* AuthRun::peer = nullptr;
std::string AuthRun::banner;

TEST_F(AuthRun, PasswordsAndTheBanner)
{
    // The banner's second line is expected with "[7m" as plain text, its escape byte gone. The
    // second case must end by itself: with -unat and no steps nothing answers a menu, so the
    // refused password leads to the disconnect and status 103.
    Run({
        {"the right password, after the banner",
         Login() + " -pw=" + kSshdPassword,
         {},
         {"Attempting 'password' authentication.", "User authentication banner received from the server.",
          "User Authentication Banner", "==========================", "Welcome to the test server",
          "Second line[7m of the banner", "Authentication completed."},
         0},
        {"a wrong password, unattended",
         Login() + " -pw=wrong -unat",
         {},
         {"Attempting 'password' authentication.",
          std::string("Warning: Authentication failed. Remaining authentication methods: ") + kServerMethods,
          "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"},
         103},
    });
}

TEST_F(AuthRun, KeyboardInteractive)
{
    // Two info requests arrive but "Method (" may appear once: the closing request has no prompts
    // and is answered without the menu. An empty answer is a bare Enter and takes the default
    // method.
    Run({{"PAM asks for the password; its closing request without prompts is answered without asking",
          Login() + " -kbdi",
          {{"Method (k - default):", ""}, {"Password:", kSshdPassword}},
          {"Attempting 'keyboard-interactive' authentication.", "Info request has been received.",
           "Method (k - default):", "Password:",
           "Attempting 'keyboard-interactive' authentication. Sending info response.",
           "Info request has been received.",
           "Attempting 'keyboard-interactive' authentication. Sending info response.", "Authentication completed."},
          0,
          true,
          true,
          {},
          "Method ("}});
    // PAM asks four times, and each request passes the menu first, which makes eight steps. On the
    // terminal the same menu prompt is awaited by count, so the fourth Enter is not typed until
    // the fourth menu shows. The final true expires the account again before each way.
    Run({{"an expired password changed through PAM's questions",
          Login(kExpiredUser) + " -kbdi",
          {{"Method (k - default):", ""},
           {"Password:", kExpiredPassword},
           {"Method (k - default):", ""},
           {"Current password:", kExpiredPassword},
           {"Method (k - default):", ""},
           {"New password:", kChangedPassword},
           {"Method (k - default):", ""},
           {"Retype new password:", kChangedPassword}},
          {"Password:", "You are required to change your password immediately", "Current password:",
           "Attempting 'keyboard-interactive' authentication. Sending info response.", "New password:",
           "Retype new password:", "Attempting 'keyboard-interactive' authentication. Sending info response.",
           "Authentication completed."},
          0}},
        true);
}

TEST_F(AuthRun, Keypairs)
{
    // Set before the record below is stored, with a path inside this test's own directory, so that
    // the keypair does not mix with data of other tests.
    setenv("SUITE_REGISTRY_FILE", dir.File("registry").c_str(), 1);
    const std::string key = peer->Dir() + "/user_rsa";
    // A keypair in slot 7 whose public part is readable while its private part is sealed with the
    // passphrase. That split lets the client offer the key without the passphrase but not sign
    // with it.
    keytest::SetRegistryValue(
        KeypairStorePath, KeypairStore::GetValueName(7),
        keytest::KeypairRecordBytes(1, "store key", testsupport::OneLineBlob(ReadFile(key + ".pub")),
                                    SealSecret(testsupport::PemBody(ReadFile(key)),
                                               CryptoPP::ConstByteArrayParameter(kStorePassphrase)),
                                    true, std::string(1, '\1') + keytest::Uint64(63'000'000'000'000'000ULL)));
    // A keypair from a file is reported by position, one from the store by slot. The last case
    // needs two rounds: the first offers the public key and sshd accepts it without completing the
    // login, then the menu proposes 7 as default, and the passphrase typed there allows the
    // signature that completes it.
    Run({
        {"an RSA keypair file",
         Login() + " -keypairFile=" + key,
         {},
         {"Attempting 'publickey' authentication. Using keypair at position 1.", "Authentication completed."},
         0},
        {"a DSA keypair file",
         Login() + " -keypairFile=" + peer->Dir() + "/user_dsa",
         {},
         {"Attempting 'publickey' authentication. Using keypair at position 1.", "Authentication completed."},
         0},
        {"a store keypair without its passphrase is tested, accepted, then signed with it",
         Login() + " -pk=7",
         {{"Method (7 - default):", ""}, {"Passphrase:", kStorePassphrase}},
         {"Attempting 'publickey' authentication.",
          "A passphrase has not been provided. Continuing with acceptance test only.",
          // before any refusal: the methods the client can use
          "Authentication succeeded. The keypair has been accepted. Remaining authentication methods: 'none,",
          "7) publickey - slot 7", "public key already accepted", "Method (7 - default):", "Passphrase:",
          "Attempting 'publickey' authentication. Using keypair at slot 7.", "Authentication completed."},
         0},
    });
}

TEST_F(AuthRun, MenuQuestionsAndCancels)
{
    // Shared because the prefix is what differs: after the refused none it must stand without
    // "Warning: ", after the refused password change with it.
    const std::string failed = std::string("Authentication failed. Remaining authentication methods: ") + kServerMethods;
    // Steps with the same prompt wait for its next appearance, so the second "Method (" answers
    // the second menu. In the password change, two different new passwords lead back to the menu
    // without an attempt; the equal pair is sent and refused by the server. The last case is not
    // run on a terminal because it depends on the redirected input ending after "p", which a
    // terminal does not do.
    Run({
        {"a refused none is no warning; without keypairs or a key exchange's context their entries are left "
         "out; cancel ends with a failure",
         Login(),
         {{"Method (", "n"}, {"Method (", "c"}},
         {"n) none", "p) password", "pc) change password", "k) keyboard-interactive", "ks) specify submethods",
          "c) cancel", "Attempting 'none' authentication.", failed, "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
         103,
         true,
         true,
         {"Warning: " + failed, ") publickey", ") gssapi-keyex"}},
        {"a password change asks the current password, then the new one twice",
         Login(),
         {{"Method (", "pc"},
          {"Current password:", kSshdPassword},
          {"New password:", "one-Pw-1"},
          {"Confirm password:", "two-Pw-2"},
          {"Method (", "pc"},
          {"Current password:", kSshdPassword},
          {"New password:", "one-Pw-1"},
          {"Confirm password:", "one-Pw-1"},
          {"Method (", "c"}},
         {"Current password:", "New password:", "Confirm password:", "The entered passwords do not match.",
          "Current password:", "New password:", "Confirm password:",
          "Attempting 'password' authentication. Doing password change.", "Warning: " + failed,
          "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
         103},
        {"input ending at the password question",
         Login(),
         {{"Method (", "p"}},
         {"Password:", "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER"},
         103,
         false},
    });
}

// Answers sshd never gives, set by hand: a change the server asked for writes its prompt, then
// asks for the current password and the new one twice; an info request writes its name and
// instruction before its prompts, a prompt of 40 characters on a line of its own.
TEST_F(AuthRun, AnswersOfTheServerSetByHand)
{
    // This driver is run in place of the usual program, with "change" or "info" as its argument,
    // and prints what it collected. In "0:6 1:13" each pair is a response's index and length:
    // "secret" has 6 characters, "echoed-answer" 13. The first must not show up in the output, the
    // second must. The whole-line checks are needed because the ordered comparison drops line ends
    // and could not tell whether a prompt stands on its own line.
    const std::string menu = BuiltProgram("dravo_session_menu_driver");
    Run({{"the server's change request answered at the menu",
          "change",
          {{"Method (pc - default):", ""},
           {"Current password:", "old-Pw-1"},
           {"New password:", "new-Pw-2"},
           {"Confirm password:", "new-Pw-2"}},
          {"pc) change password", "Method (pc - default):", "Your password has expired.", "Current password:",
           "New password:", "Confirm password:", "change=1 requested=1 password=old-Pw-1 new=new-Pw-2"},
          0,
          true,
          true,
          {},
          nullptr,
          menu},
         {"an info request with a name and an instruction",
          "info",
          {{"Method (k - default):", ""}, {"Code:", "secret"}, {"characters ok:", "echoed-answer"}},
          {"info request already outstading", "Method (k - default):", "Second factor",
           "Type the code from your token.", "Code:", "A prompt of exactly forty characters ok:", "echoed-answer",
           "name=Second factor responses=0:6 1:13"},
          0,
          true,
          true,
          {"secret"},
          nullptr,
          menu,
          {"Second factor", "Type the code from your token.", "A prompt of exactly forty characters ok:",
           "echoed-answer"}}});
}

// The text colour in effect at a text: the last foreground sequence the terminal wrote before it.
std::string AuthColourAt(const std::string& coloured, const std::string& text)
{
    // Walks back from the first occurrence of the text, one escape sequence at a time, passing
    // over those whose code does not begin with 3 or 9. For ESC[31m ESC[1m Hi it skips the 1 and
    // returns ESC[31m. A missing text or no such sequence gives an empty string; the test for at >
    // 0 keeps at - 1 from wrapping around.
    size_t at = coloured.find(text);
    while (at != std::string::npos && at > 0) {
        at = coloured.rfind("\x1b[", at - 1);
        if (at != std::string::npos && (coloured[at + 2] == '3' || coloured[at + 2] == '9'))
            return coloured.substr(at, coloured.find('m', at) + 1 - at);
    }
    return "";
}

// The banner's heading and underline are written in a colour of their own, its text plain.
TEST_F(AuthRun, BannerHeadingIsColoured)
{
    // The expected lines stay empty because this case is not checked by ExpectAuthLines; it just
    // describes the login to run, and the colours are read from the terminal's history.
    const AuthCase login{"a password login", Login() + " -pw=" + kSshdPassword, {}, {}, 0};
    const std::string coloured = AuthOnTerminal(login, dir, true).output;
    const std::string heading = AuthColourAt(coloured, "User Authentication Banner");
    const std::string plain = AuthColourAt(coloured, "Attempting 'password' authentication.");
    // Checked first and fatally: if heading and underline were both missing, both colours would be
    // empty strings and the comparison of the two would pass.
    ASSERT_NE(heading, "") << coloured;
    EXPECT_NE(heading, plain) << coloured;
    EXPECT_EQ(AuthColourAt(coloured, "=========================="), heading) << coloured;
    EXPECT_EQ(AuthColourAt(coloured, "Welcome to the test server"), plain) << coloured;
}

} // namespace
