// The authenticator's event lines, their levels and order, against scripted server answers
// (AuthPeer): refusals with the methods that remain, accepted and refused keys, keys that cannot
// be used, keyboard-interactive rounds including the closing request without prompts, and the
// GSS-API mechanism names and error texts.
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/tests/AuthPeer.h"
#include "testsupport/ssh/SessionClient.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <cryptopp/rsa.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

// The NTLM mechanism fetches digests from the system's crypto library at each credential acquisition and
// never releases them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }

namespace {

using SshTest::AuthPeer;
using ReportWriter = std::function<void(CryptoPP::BufferedTransformation&)>;

// The defaulted comparison lets whole vectors of lines be compared, so a missing, extra or
// reordered line fails as surely as a wrong text or level.
struct ReportLine {
    int level;
    std::string text;
    bool operator==(const ReportLine&) const = default;
};

// Found by the test framework through the argument's namespace, so a mismatch prints level and
// text.
void PrintTo(const ReportLine& line, std::ostream* out)
{
    *out << line.level << " " << line.text;
}

// Answers each pending info request once the configured methods are used up; nothing else.
class ReportAuthenticator : public SSH::SessionAuthenticator {
public:
    explicit ReportAuthenticator(std::vector<SSH::UserAuthMethodPtr> methods)
        : SSH::SessionAuthenticator("host", 22, "user", std::move(methods))
    {
    }
    std::vector<ReportLine> lines;
    // Counts the calls of QueryMethod, so a test can show that an answer was given without asking.
    int queries = 0;

protected:
    void Emit(int level, const std::string& text) override { lines.push_back({level, text}); }
    SSH::UserAuthMethodPtr QueryMethod() override
    {
        ++queries;
        return SshTest::AnswerInfoRequest(*this, "answer");
    }
};

// A key whose private part opens as given: not at all, or into the given bytes.
class ReportStubKeypair : public SSH::UserKeypair {
public:
    ReportStubKeypair(const char* blob, bool opens, bool passphraseGiven, std::string privateKey = "")
        : SSH::UserKeypair("ssh-rsa", SSH::SecretText(blob), true),
          m_opens(opens),
          m_passphraseGiven(passphraseGiven),
          m_privateKey(std::move(privateKey))
    {
    }
    // The bytes are handed out even when the result is false; the result alone tells whether the
    // key opened.
    bool OpenPrivateKey(CryptoPP::SecByteBlock& privateKey) const override
    {
        privateKey = SSH::SecretText(m_privateKey);
        return m_opens;
    }
    // Separates the two ways of not opening: without a passphrase the authenticator reports a
    // missing one at level 0, with one it reports an incorrect one at level 1.
    bool HasPassphrase() const override { return m_passphraseGiven; }

private:
    bool m_opens;
    bool m_passphraseGiven;
    std::string m_privateKey;
};

// A keypair from the store's slot 2.
class ReportSlotKeyMethod : public SSH::UserAuthMethodPublicKey {
public:
    // With signs false the method asks whether the server would accept the key, with true it
    // authenticates with it; the same keypair is used for both steps in the slot row.
    ReportSlotKeyMethod(std::shared_ptr<const SSH::UserKeypair> key, bool signs) : SSH::UserAuthMethodPublicKey(std::move(key))
    {
        sign = signs;
    }
    std::string SlotText() const override { return "slot 2"; }
};

std::shared_ptr<const SSH::UserKeypair> ReportRsaKeypair()
{
    // Generated once, at the first call, and shared afterwards. The methods and ReportPkOk must
    // see the same key, because the server's answer has to repeat the public blob that the client
    // offered.
    static const std::shared_ptr<const SSH::UserKeypair> keypair = [] {
        CryptoPP::AutoSeededRandomPool rng;
        CryptoPP::RSA::PrivateKey key;
        key.GenerateRandomWithKeySize(rng, 1024);
        CryptoPP::ByteQueue der;
        key.DEREncode(der);
        return std::make_shared<SSH::UserKeypair>("ssh-rsa", SSH::SecretText(SshTest::Drain(der)));
    }();
    return keypair;
}

SSH::UserAuthMethodPtr ReportNone()
{
    return std::make_shared<SSH::UserAuthMethodNone>();
}

SSH::UserAuthMethodPtr ReportPassword(bool change)
{
    auto method = std::make_shared<SSH::UserAuthMethodPassword>();
    method->password = SSH::SecretText("pw");
    // The new password stays empty unless a change is asked for, in step with the flag below.
    method->newPassword = SSH::SecretText(change ? "new-pw" : "");
    method->change = change;
    return method;
}

// The blob tells the stub keys of one test apart; IsKeypairExcluded is later asked with the same
// text.
SSH::UserAuthMethodPtr ReportStub(const char* blob, bool opens, bool passphraseGiven, std::string privateKey = "")
{
    return std::make_shared<SSH::UserAuthMethodPublicKey>(
        std::make_shared<ReportStubKeypair>(blob, opens, passphraseGiven, std::move(privateKey)));
}

ReportWriter ReportFailure(const char* methods, bool partial = false)
{
    // The lambda copies the pointer and not the characters, so methods must outlive the writer;
    // the callers pass string literals.
    return [=](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, 51);
        SSH::WriteString(out, methods);
        SSH::WriteBoolean(out, partial);
    };
}

ReportWriter ReportSuccess()
{
    return [](CryptoPP::BufferedTransformation& out) { SSH::WriteByte(out, 52); };
}

ReportWriter ReportPkOk()
{
    // The keypair is fetched when the reply is written, not when the table is built, so filling
    // kReportRows generates no key.
    return [](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, 60);
        SSH::WriteString(out, "ssh-rsa");
        SSH::WriteByteBlock(out, ReportRsaKeypair()->PublicBlob());
    };
}

ReportWriter ReportInfoRequest(const char* name, std::vector<const char*> prompts)
{
    // After the number come name, instruction, language tag and the prompt count, then for each
    // prompt its text and an echo flag, here false. An empty prompts vector gives a count of 0 and
    // ends the message there.
    return [=](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, 60);
        SSH::WriteString(out, name);
        SSH::WriteString(out, "");
        SSH::WriteString(out, "");
        SSH::WriteUint32(out, static_cast<uint32_t>(prompts.size()));
        for (const char* prompt : prompts) {
            SSH::WriteString(out, prompt);
            SSH::WriteBoolean(out, false);
        }
    };
}

// Must stay above kReportRows: objects of one source file are initialized in order of definition,
// and the rows copy this line.
const ReportLine kReportNoneAttempt{0, "Attempting 'none' authentication."};

struct ReportRow {
    const char* what;
    // A function and not a ready vector, so each test run builds its own methods and nothing is
    // built during static initialization. The lambdas in the table convert to this pointer because
    // they capture nothing.
    std::vector<SSH::UserAuthMethodPtr> (*methods)();
    // Sent one after the other, each answering the request that the previous step set off.
    std::vector<ReportWriter> replies;
    std::vector<ReportLine> lines;
    const char* ending; // the disconnect's description; empty: the authentication goes on or succeeds
};

// The number of replies follows the requests that really go out. A key that fails to decode sends
// nothing, so that row needs one reply for two key and password attempts, and it stops with the
// password request unanswered and no disconnect. The endings differ by cause: an empty list from
// the server gives "no authentication methods remaining", while running out of configured methods
// with 'publickey' still on offer gives "user authentication canceled".
const ReportRow kReportRows[] = {
    {"a refused none is plain, a refused password a warning, then nothing remains",
     [] { return std::vector{ReportNone(), ReportPassword(false)}; },
     {ReportFailure("password"), ReportFailure("")},
     {kReportNoneAttempt,
      {0, "Authentication failed. Remaining authentication methods: 'password'."},
      {0, "Attempting 'password' authentication."},
      {1, "Authentication failed. No authentication methods remaining."}},
     "no authentication methods remaining"},
    {"a keypair of a slot tested, accepted, signed, then partial success",
     [] {
         // The element type is spelled out because the slot methods are pointers to another class
         // than ReportNone returns, and a vector cannot deduce its type from mixed elements.
         return std::vector<SSH::UserAuthMethodPtr>{ReportNone(), std::make_shared<ReportSlotKeyMethod>(ReportRsaKeypair(), false),
                                                    std::make_shared<ReportSlotKeyMethod>(ReportRsaKeypair(), true),
                                                    ReportPassword(false)};
     },
     {ReportFailure("publickey,password"), ReportPkOk(), ReportFailure("password", true), ReportSuccess()},
     {kReportNoneAttempt,
      {0, "Authentication failed. Remaining authentication methods: 'publickey,password'."},
      {0, "Attempting 'publickey' authentication. Testing keypair slot 2 for acceptance."},
      {0, "Authentication succeeded. The keypair has been accepted. Remaining authentication methods: "
          "'publickey,password'."},
      {0, "Attempting 'publickey' authentication. Using keypair at slot 2."},
      {0, "Authentication succeeded. Additional authentication is required. Remaining authentication methods: "
          "'password'."},
      {0, "Attempting 'password' authentication."},
      {0, "Authentication completed."}},
     ""},
    {"keys whose passphrase is missing or wrong are only tested, and refused",
     [] { return std::vector{ReportNone(), ReportStub("key one", false, false), ReportStub("key two", false, true)}; },
     {ReportFailure("publickey"), ReportFailure("publickey"), ReportFailure("publickey")},
     {kReportNoneAttempt,
      {0, "Authentication failed. Remaining authentication methods: 'publickey'."},
      {0, "Attempting 'publickey' authentication."},
      {0, "A passphrase has not been provided. Continuing with acceptance test only."},
      {1, "Authentication failed. The keypair has been rejected. Remaining authentication methods: 'publickey'."},
      {0, "Attempting 'publickey' authentication."},
      {1, "An incorrect passphrase has been provided. Continuing with acceptance test only."},
      {1, "Authentication failed. The keypair has been rejected. Remaining authentication methods: 'publickey'."}},
     "user authentication canceled"},
    {"a key that does not decode fails here and the next method is sent",
     [] { return std::vector{ReportNone(), ReportStub("key three", true, false, "\x30\x03\x02\x01"), ReportPassword(true)}; },
     {ReportFailure("publickey,password")},
     {kReportNoneAttempt,
      {0, "Authentication failed. Remaining authentication methods: 'publickey,password'."},
      {0, "Attempting 'publickey' authentication."},
      {1, "Authentication attempt failed internally. Decoding private key failed: BER decode error."},
      {0, "Attempting 'password' authentication. Doing password change."}},
     ""},
    {"keyboard-interactive: the prompts are answered, the request without prompts at once",
     [] { return std::vector<SSH::UserAuthMethodPtr>{std::make_shared<SSH::UserAuthMethodKbdi>()}; },
     {ReportInfoRequest("PAM", {"Password: "}), ReportInfoRequest("", {}), ReportSuccess()},
     {{0, "Attempting 'keyboard-interactive' authentication."},
      {0, "Info request 'PAM' has been received."},
      {0, "Attempting 'keyboard-interactive' authentication. Sending info response."},
      {0, "Info request has been received."},
      {0, "Attempting 'keyboard-interactive' authentication. Sending info response."},
      {0, "Authentication completed."}},
     ""},
};

// Names a failing row by its description instead of a dump of its bytes.
void PrintTo(const ReportRow& row, std::ostream* out)
{
    *out << row.what;
}

class AuthReport : public testing::TestWithParam<ReportRow> {};

// Plays one row: Start sends the first request, and each reply makes the authenticator report and,
// where it can, send the next one. Lines are compared after a disconnect too, so the rows also
// cover what is reported just before the end.
TEST_P(AuthReport, LinesInOrderWithTheirLevels)
{
    const ReportRow& row = GetParam();
    ReportAuthenticator auth(row.methods());
    // The peer's manager is constructed around the authenticator and carries its output, so the
    // peer has to exist before Start.
    AuthPeer peer(auth);
    std::string ending;
    try {
        auth.Start();
        for (const ReportWriter& reply : row.replies)
            peer.Reply(reply);
    } catch (const SSH::CauseToDisconnect& e) {
        // Stays empty when no disconnect is thrown, which is what an empty ending in the row
        // stands for.
        ending = e.Description();
    }
    EXPECT_EQ(auth.lines, row.lines);
    EXPECT_EQ(ending, row.ending);
}

INSTANTIATE_TEST_SUITE_P(Rows, AuthReport, testing::ValuesIn(kReportRows));

TEST(AuthReportDetails, RequestWithoutPromptsIsAnsweredWithoutAsking)
{
    ReportAuthenticator auth({std::make_shared<SSH::UserAuthMethodKbdi>()});
    AuthPeer peer(auth);
    auth.Start();
    // Takes the opening request out of the collection, so that the next call returns the info
    // response alone.
    peer.Sent();
    peer.Reply(ReportInfoRequest("", {}));
    const std::vector<std::string> sent = peer.Sent();
    ASSERT_EQ(sent.size(), 1u);
    // 3d is 61, the message number, and the four zero bytes are the response count.
    EXPECT_EQ(testsupport::BytesToHex(sent[0]), "3d00000000"); // SSH_MSG_USERAUTH_INFO_RESPONSE, no responses
    EXPECT_EQ(auth.queries, 0);
    // The answered request must not stay pending, or it could be answered a second time.
    EXPECT_EQ(auth.PendingInfoRequest(), nullptr);
}

TEST(AuthReportDetails, KeyThatDoesNotDecodeIsRefusedForTheAuthentication)
{
    ReportAuthenticator auth({ReportNone(), ReportStub("key four", true, false, "not DER"), ReportPassword(false)});
    AuthPeer peer(auth);
    auth.Start();
    // Refusing 'none' makes the authenticator go on to the stub key, whose bytes fail to decode
    // without a further answer from the server.
    peer.Reply(ReportFailure("publickey,password"));
    EXPECT_TRUE(auth.IsKeypairExcluded(SSH::SecretText("key four")));
    // The counterpart: a key that was not tried is not excluded, so the check above cannot pass by
    // excluding everything.
    EXPECT_FALSE(auth.IsKeypairExcluded(SSH::SecretText("key five")));
}

// An unknown mechanism is unrecognized; a known one whose package cannot be used (Kerberos, without
// a ticket here; NTLM has its user file) unsupported.
TEST(AuthReportDetails, MechanismsTheSystemCannotUseAreIgnored)
{
    // Declared before the authenticator and so destroyed after it: the environment stays in place
    // for as long as the mechanisms may look at it.
    struct NtlmCredentialsOnly {
        // The process number keeps test processes that run at the same time from sharing a file.
        const std::string users = testing::TempDir() + "auth_report_ntlm_users_" + std::to_string(getpid());
        // Read by the member initializer, before the constructor's body overwrites the variable.
        // The optional keeps an unset variable apart from one set to an empty text.
        const std::optional<std::string> savedCache = [] {
            const char* cache = std::getenv("KRB5CCNAME");
            return cache ? std::optional<std::string>(cache) : std::nullopt;
        }();
        NtlmCredentialsOnly()
        {
            std::ofstream(users) << "TESTDOM:ntlmuser:ntlm password\n";
            setenv("NTLM_USER_FILE", users.c_str(), 1);
            // Points at a file that is never created, so a ticket of the user running the test
            // cannot make Kerberos usable.
            setenv("KRB5CCNAME", ("FILE:" + users + ".no-cache").c_str(), 1);
        }
        ~NtlmCredentialsOnly()
        {
            unsetenv("NTLM_USER_FILE");
            // Puts the old value back, or removes the variable if there was none, so later tests
            // in this process see the environment they would have had.
            savedCache ? setenv("KRB5CCNAME", savedCache->c_str(), 1) : unsetenv("KRB5CCNAME");
            std::remove(users.c_str());
        }
    } ntlmOnly;
    auto gss = std::make_shared<SSH::UserAuthMethodGssApiWithMic>();
    // The identifier 1.2.3 names no known mechanism. The warnings are expected in the order of
    // this list.
    gss->mechanisms = {CryptoPP::OID(1) + 2 + 3, SSH::MechOidKerberos5()};
    ReportAuthenticator auth({ReportNone(), gss});
    AuthPeer peer(auth);
    auth.Start();
    try {
        peer.Reply(ReportFailure("gssapi-with-mic"));
    } catch (const SSH::CauseToDisconnect&) {
    }
    // Skips the attempt with 'none' and its refusal, which the rows above already cover.
    const std::vector<ReportLine> tail(auth.lines.begin() + 2, auth.lines.end());
    const std::vector<ReportLine> expected = {
        {0, "Attempting 'gssapi-with-mic' authentication."},
        {1, "Ignoring unrecognized GSS (1,2,3) mechanism."},
        {1, "Ignoring unsupported Kerberos 5 mechanism."},
        {1, "Authentication attempt failed internally. No supported GSS mechanism specified."}};
    EXPECT_EQ(tail, expected);
}

TEST(AuthReportDetails, MechanismNamesAndGssErrorTexts)
{
    using UiAuth = ClientLib::UiAuthenticator;
    EXPECT_EQ(UiAuth::GetMechanismName(SSH::MechOidKerberos5()), "Kerberos 5");
    EXPECT_EQ(UiAuth::GetMechanismName(SSH::MechOidNtlm()), "NTLM");
    EXPECT_EQ(UiAuth::GetMechanismName(CryptoPP::OID(1) + 2 + 3), "GSS (1,2,3)");
    // An identifier without any numbers still gets a readable name.
    EXPECT_EQ(UiAuth::GetMechanismName(CryptoPP::OID()), "GSS (null)");
    EXPECT_FALSE(UiAuth::IsMechanismKnown(CryptoPP::OID(1) + 2 + 3));
    // Blanks, the tab and the line end around the message are cut off and a period is added. The
    // minor status lies above 2147483647, so it also shows that the number is printed unsigned.
    EXPECT_EQ(UiAuth::FormatGssError(851968, 2529638919u, " \tNo credentials cache found\r\n"),
              "GSS error received. Major status: 851968, minor status: 2529638919, message: No credentials cache "
              "found.");
    // A message that already ends with a period does not get a second one.
    EXPECT_EQ(UiAuth::FormatGssError(1, 2, "Ends with a period."),
              "GSS error received. Major status: 1, minor status: 2, message: Ends with a period.");
    // With an empty message the whole "message:" part is left out and the sentence ends after the
    // minor status.
    EXPECT_EQ(UiAuth::FormatGssError(1, 2, ""), "GSS error received. Major status: 1, minor status: 2.");
}

} // namespace
