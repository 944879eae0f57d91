// dravo's authentication against a real sshd with PAM and a banner: the lines each login prints, in
// order, on a terminal under tmux and from redirected input. Password, keyboard-interactive (PAM's
// closing request without prompts, an expired password changed through PAM), RSA and DSA keypair
// files, a store keypair tested for acceptance and then signed, the method menu's password change
// and the ways a login is refused or cancelled.
#include "clientcfg/KeypairStore.h"
#include "clientcfg/SecretBox.h"
#include "clientcfg/tests/KeyTestSupport.h"
#include "dravo/console/tests/TerminalSession.h"
#include "dravo/session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace testsupport;
using namespace sessiontest;
using SshTest::kSshdPassword;

constexpr char kExpiredUser[] = "dravoexpired";
constexpr char kExpiredPassword[] = "Old-pw-19x";
constexpr char kChangedPassword[] = "Nw-pass-8831x";
constexpr char kStorePassphrase[] = "Store-pp-4";
constexpr char kServerMethods[] = "'publickey,password,keyboard-interactive'.";

// An answer typed once `prompt` has appeared once more (from redirected input: the next line).
struct AuthStep {
    const char* prompt;
    std::string answer;
};

struct AuthCase {
    const char* what;
    std::string arguments;
    std::vector<AuthStep> steps;
    std::vector<std::string> lines; // shown in this order
    int status;
    bool onTerminal = true;
    bool redirected = true;
    std::vector<std::string> absent = {}; // never shown
    const char* once = nullptr;           // shown exactly once
    std::string program = Driver();
};

// The output without blanks and line ends, which the console's wrapping moves.
std::string AuthCompact(const std::string& text)
{
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n')
            compact += c;
    return compact;
}

void ExpectAuthLines(const AuthCase& c, const Outcome& run)
{
    const std::string output = AuthCompact(run.output);
    size_t at = 0;
    for (const std::string& line : c.lines) {
        const size_t found = output.find(AuthCompact(line), at);
        if (found == std::string::npos) {
            ADD_FAILURE() << "\"" << line << "\" missing, or not in order; the output:\n" << run.output;
            return;
        }
        at = found + AuthCompact(line).size();
    }
    for (const std::string& line : c.absent)
        EXPECT_EQ(output.find(AuthCompact(line)), std::string::npos) << line << "\n" << run.output;
    if (c.once)
        EXPECT_EQ(TerminalSession::Count(run.output, c.once), 1u) << c.once << "\n" << run.output;
    EXPECT_EQ(run.status, c.status) << run.output;
}

// What the terminal has shown since the start once `done` holds for it; fails after 20 seconds.
std::string AuthWaitInHistory(TerminalSession& terminal, const std::function<bool(const std::string&)>& done,
                              const std::string& what)
{
    std::string history;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
        history = terminal.History();
        if (done(history))
            return history;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ADD_FAILURE() << "waiting for " << what << "; the terminal:\n" << history;
    return history;
}

// A session on a terminal of its own, the answers typed as their prompts appear; one that reaches
// the "sftp>" prompt is ended with exit. The output is the terminal's, in colour when asked.
Outcome AuthOnTerminal(const AuthCase& c, const TempDir& dir, bool colours = false)
{
    TerminalSession terminal("cd " + dir.Path() + " && " + Environment(dir) + c.program + " " + c.arguments +
                             "; echo EXIT=\\$?");
    std::map<std::string, size_t> seen;
    for (const AuthStep& step : c.steps) {
        const size_t count = ++seen[step.prompt];
        AuthWaitInHistory(
            terminal, [&](const std::string& h) { return TerminalSession::Count(h, step.prompt) >= count; },
            std::to_string(count) + " x \"" + step.prompt + "\"");
        if (!step.answer.empty())
            terminal.Type(step.answer);
        terminal.Keys("Enter");
    }
    const std::string last = AuthWaitInHistory(
        terminal,
        [](const std::string& h) { return h.find("EXIT=") != std::string::npos || h.find("sftp>") != std::string::npos; },
        "the prompt or the end");
    if (last.find("EXIT=") == std::string::npos) {
        terminal.Type("exit");
        terminal.Keys("Enter");
    }
    Outcome run;
    run.output = AuthWaitInHistory(
        terminal, [](const std::string& h) { return h.find("EXIT=") != std::string::npos; }, "the end");
    const size_t at = run.output.find("EXIT=");
    if (at != std::string::npos)
        run.status = std::atoi(run.output.c_str() + at + 5);
    if (colours)
        run.output = terminal.History(true);
    return run;
}

Outcome AuthRedirected(const AuthCase& c, const TempDir& dir)
{
    std::string input;
    for (const AuthStep& step : c.steps)
        input += step.answer + "\n";
    return Session(c.arguments, dir, &input, c.program);
}

class AuthRun : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        banner = "/tmp/dravo-auth-banner-" + std::to_string(getpid());
        WriteFile(banner, "Welcome to the test server\nSecond line of the banner\n");
        peer = new SshTest::SshdPeer(std::string(kSftp) + "KbdInteractiveAuthentication yes\nBanner " + banner + "\n");
        if (!peer->Available())
            return;
        for (const char* type : {"rsa", "dsa"})
            Shell("ssh-keygen -q -t " + std::string(type) + " -m PEM -N '' -f " + peer->Dir() + "/user_" + type);
        peer->AuthorizeKeys(ReadFile(peer->Dir() + "/user_rsa.pub") + ReadFile(peer->Dir() + "/user_dsa.pub"));
        Shell(std::string("id ") + kExpiredUser + " >/dev/null 2>&1 || useradd -m " + kExpiredUser);
    }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
        std::remove(banner.c_str());
    }
    void SetUp() override { ASSERT_TRUE(peer->Available()) << peer->Failure(); }

    static std::string Login(const std::string& user = SshTest::kSshdUser)
    {
        return user + "@127.0.0.1:" + std::to_string(peer->Port()) + TrustHostKeys(*peer);
    }
    // Each case run each way it names; an expired account has its old password again, expired.
    void Run(const std::vector<AuthCase>& cases, bool expiredAccount = false)
    {
        for (const AuthCase& c : cases)
            for (const bool terminal : {false, true}) {
                if (terminal ? !c.onTerminal : !c.redirected)
                    continue;
                SCOPED_TRACE(std::string(c.what) + (terminal ? ", on a terminal" : ", from redirected input"));
                if (expiredAccount)
                    Shell(std::string("echo '") + kExpiredUser + ":" + kExpiredPassword + "' | chpasswd && chage -d 0 " +
                          kExpiredUser);
                ExpectAuthLines(c, terminal ? AuthOnTerminal(c, dir) : AuthRedirected(c, dir));
            }
    }

    static SshTest::SshdPeer* peer;
    static std::string banner;
    TempDir dir;
};

SshTest::SshdPeer* AuthRun::peer = nullptr;
std::string AuthRun::banner;

TEST_F(AuthRun, PasswordsAndTheBanner)
{
    Run({
        {"the right password, after the banner",
         Login() + " -pw=" + kSshdPassword,
         {},
         {"Attempting 'password' authentication.", "User authentication banner received from the server.",
          "User Authentication Banner", "==========================", "Welcome to the test server",
          "Second line of the banner", "Authentication completed."},
         0,
         false},
        {"a wrong password, unattended",
         Login() + " -pw=wrong -unat",
         {},
         {"Attempting 'password' authentication.",
          std::string("Warning: Authentication failed. Remaining authentication methods: ") + kServerMethods,
          "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE"},
         103,
         false},
    });
}

TEST_F(AuthRun, KeyboardInteractive)
{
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
    setenv("SUITE_REGISTRY_FILE", dir.File("registry").c_str(), 1);
    const std::string key = peer->Dir() + "/user_rsa";
    keytest::SetRegistryValue(
        KeypairStorePath, KeypairStore::GetValueName(7),
        keytest::KeypairRecordBytes(1, "store key", keytest::OneLineBlob(ReadFile(key + ".pub")),
                                    SealSecret(keytest::PemBody(ReadFile(key)),
                                               CryptoPP::ConstByteArrayParameter(kStorePassphrase)),
                                    true, std::string(1, '\1') + keytest::Uint64(63'000'000'000'000'000ULL)));
    Run({
        {"an RSA keypair file",
         Login() + " -keypairFile=" + key,
         {},
         {"Attempting 'publickey' authentication. Using keypair at position 1.", "Authentication completed."},
         0,
         false},
        {"a DSA keypair file",
         Login() + " -keypairFile=" + peer->Dir() + "/user_dsa",
         {},
         {"Attempting 'publickey' authentication. Using keypair at position 1.", "Authentication completed."},
         0,
         false},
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
    const std::string failed = std::string("Authentication failed. Remaining authentication methods: ") + kServerMethods;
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

// A change the server asked for (set by hand: sshd never asks) writes its prompt, then asks for the
// current password and the new one twice.
TEST_F(AuthRun, PasswordChangeTheServerAskedFor)
{
    Run({{"the server's change request answered at the menu",
          "",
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
          BuiltProgram("dravo_session_menu_driver")}});
}

// The text colour in effect at a text: the last foreground sequence the terminal wrote before it.
std::string AuthColourAt(const std::string& coloured, const std::string& text)
{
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
    const AuthCase login{"a password login", Login() + " -pw=" + kSshdPassword, {}, {}, 0};
    const std::string coloured = AuthOnTerminal(login, dir, true).output;
    const std::string heading = AuthColourAt(coloured, "User Authentication Banner");
    const std::string plain = AuthColourAt(coloured, "Attempting 'password' authentication.");
    ASSERT_NE(heading, "") << coloured;
    EXPECT_NE(heading, plain) << coloured;
    EXPECT_EQ(AuthColourAt(coloured, "=========================="), heading) << coloured;
    EXPECT_EQ(AuthColourAt(coloured, "Welcome to the test server"), plain) << coloured;
}

} // namespace
