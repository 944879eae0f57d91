// GSS-API key exchange against a real sshd and the test realm: both methods with a ticket, logging
// in by "gssapi-keyex" over the exchange's context; the "null" host-key algorithm; a re-exchange
// from group exchange to group 1, and one after Diffie-Hellman that keeps the accepted host key; without a ticket an offer without the GSS-API methods; and,
// through a relay that rewrites the server's messages, the client's first messages and hostile
// replies.
#include "ssh2/sshlib/DhGroups.h"
#include "ssh2/sshlib/tests/KexRelay.h"
#include "testsupport/ssh/SessionClient.h"
#include "testsupport/SshdPeer.h"
#include "ssh2/sshlib/tests/TestBytes.h"
#include "testsupport/TestRealm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace SshTest;

namespace {

constexpr char kGssKexConfig[] = "GSSAPIAuthentication yes\nGSSAPIKeyExchange yes\nGSSAPIStrictAcceptorCheck no\n"
                                 "GSSAPIKexAlgorithms gss-gex-sha1-,gss-group1-sha1-\n";

std::vector<SSH::UserAuthMethodPtr> KeyexOnly()
{
    return {std::make_shared<SSH::UserAuthMethodGssApiKeyex>()};
}

Algorithms GssAlgorithms(const char* gssKex, bool delegation = false)
{
    Algorithms algorithms = kDefaultAlgorithms;
    algorithms.gssKex = gssKex;
    algorithms.gssDelegation = delegation;
    return algorithms;
}

class SshdGssKexTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartTestRealm();
        peer = new SshdPeer(kGssKexConfig);
        // Holds no key of the one host-key algorithm it may use, so it offers only "null".
        nullPeer = new SshdPeer(std::string(kGssKexConfig) + "HostKeyAlgorithms ssh-ed25519\n");
    }
    static void TearDownTestSuite()
    {
        delete peer;
        delete nullPeer;
        peer = nullPeer = nullptr;
        StopTestRealm();
    }
    void SetUp() override
    {
        ASSERT_TRUE(TestRealmRunning()) << "the Kerberos realm did not start: " << TestRealmFailure();
        ASSERT_TRUE(peer->Available()) << peer->Failure();
        ASSERT_TRUE(nullPeer->Available()) << nullPeer->Failure();
    }
    static std::string Diagnostics(Session& session, const SshdPeer& server)
    {
        std::stringstream log;
        log << std::ifstream(server.Dir() + "/log").rdbuf();
        return session.cause + "\n" + session.authenticator.Events() + log.str();
    }

    static inline SshdPeer* peer = nullptr;
    static inline SshdPeer* nullPeer = nullptr;
};

struct MethodRow {
    const char* method;
    bool delegation;
    ULONG contextRequest;
};

class SshdGssKexMethodTest : public SshdGssKexTest, public testing::WithParamInterface<MethodRow> {};

// With a ticket each method completes with the context requests of its row, and "gssapi-keyex"
// logs in with a MIC over the exchange's context.
TEST_P(SshdGssKexMethodTest, TicketExchangesAndLogsInByKeyex)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    Session session(peer->Port(), GssAlgorithms(GetParam().method, GetParam().delegation), "echo logged-in",
                    KeyexOnly());
    ASSERT_EQ(session.Run(), Ending::Done) << Diagnostics(session, *peer);
    EXPECT_EQ(session.manager.result.out, "logged-in\n");
    EXPECT_EQ(session.TransportState().NegotiatedKexAlgorithm(), GetParam().method);
    EXPECT_EQ(session.GssKex().ContextRequest(), GetParam().contextRequest);
    // sshd sends no SSH_MSG_KEXGSS_HOSTKEY: K_S is empty and no key is stored.
    EXPECT_EQ(session.hostKeys.asked, 0);
    EXPECT_TRUE(session.TransportState().m_serverHostKey.empty());
    EXPECT_TRUE(session.authenticator.Saw("Attempting 'gssapi-keyex' authentication."));
    EXPECT_TRUE(session.kexFailures.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, SshdGssKexMethodTest,
                         testing::Values(MethodRow{SSH::GssGexSha1Method, false, 0x10012},
                                         MethodRow{SSH::GssGroup1Sha1Method, true, 0x10013}));

// The server has no host key we accept: "null" is negotiated, no HOSTKEY comes and the hash and
// the stored key hold an empty K_S.
TEST_F(SshdGssKexTest, NullHostKeyNeedsNoHostKey)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    Session session(nullPeer->Port(), GssAlgorithms(SSH::GssGroup1Sha1Method), "echo logged-in", KeyexOnly());
    ASSERT_EQ(session.Run(), Ending::Done) << Diagnostics(session, *nullPeer);
    EXPECT_EQ(session.TransportState().NegotiatedHostKeyAlgorithm(), "null");
    EXPECT_EQ(session.hostKeys.asked, 0);
    EXPECT_TRUE(session.TransportState().m_serverHostKey.empty());
}

// A re-exchange by volume that narrows the offer to group 1 after a group exchange: the second
// hash has no group fields, else the server's MIC would not verify.
TEST_F(SshdGssKexTest, ReexchangeFromGroupExchangeToGroup1)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    Session session(peer->Port(), GssAlgorithms(SSH::GssGexSha1Method), "head -c 400000 /dev/zero",
                    KeyexOnly());
    session.manager.m_rekeyBytes = 100000;
    session.manager.afterKex = [&session](int count) {
        if (count == 1)
            session.GssKex().m_algorithmNames = SSH::GssGroup1Sha1Method;
    };
    ASSERT_EQ(session.Run(), Ending::Done) << Diagnostics(session, *peer);
    EXPECT_EQ(session.manager.result.out.size(), 400000u);
    EXPECT_GE(session.manager.exchanges, 2);
    EXPECT_EQ(session.TransportState().NegotiatedKexAlgorithm(), SSH::GssGroup1Sha1Method);
}

// A GSS-API re-exchange after a Diffie-Hellman exchange: sshd sends no host key in it, and the
// key accepted in the first exchange stays the connection's, without a second question.
TEST_F(SshdGssKexTest, ReexchangeWithoutAHostKeyKeepsTheAcceptedKey)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    Session session(peer->Port(), GssAlgorithms(SSH::GssGroup1Sha1Method), "head -c 400000 /dev/zero",
                    {PasswordMethod(kSshdPassword)});
    ASSERT_EQ(session.GssKex().m_algorithmNames, SSH::GssGroup1Sha1Method);
    session.GssKex().m_algorithmNames.clear();
    session.manager.m_rekeyBytes = 100000;
    CryptoPP::SecByteBlock accepted;
    session.manager.afterKex = [&](int count) {
        if (count != 1)
            return;
        accepted = session.TransportState().m_serverHostKey;
        session.GssKex().m_algorithmNames = SSH::GssGroup1Sha1Method;
    };
    ASSERT_EQ(session.Run(), Ending::Done) << Diagnostics(session, *peer);
    EXPECT_EQ(session.manager.result.out.size(), 400000u);
    EXPECT_GE(session.manager.exchanges, 2);
    EXPECT_EQ(session.TransportState().NegotiatedKexAlgorithm(), SSH::GssGroup1Sha1Method);
    EXPECT_FALSE(accepted.empty());
    EXPECT_EQ(session.TransportState().m_serverHostKey, accepted);
    EXPECT_EQ(session.hostKeys.asked, 1);
    EXPECT_FALSE(session.hostKeys.askedAsReexchange);
}

// Without a ticket the probe fails: the offer holds only Diffie-Hellman (the host-key list still
// ends with "null"), and "gssapi-keyex" is skipped as unavailable.
TEST_F(SshdGssKexTest, NoTicketOffersNoGssMethods)
{
    TestRealmKdestroy();
    std::vector<SSH::UserAuthMethodPtr> methods = KeyexOnly();
    methods.push_back(PasswordMethod(kSshdPassword));
    Session session(peer->Port(), GssAlgorithms(SSH::GssGexSha1Method), "echo logged-in", methods);
    EXPECT_TRUE(session.GssKex().AlgorithmNames().empty());
    ASSERT_EQ(session.Run(), Ending::Done) << Diagnostics(session, *peer);
    EXPECT_EQ(session.TransportState().m_ownKexInit.kexAlgorithms, kDefaultAlgorithms.kex);
    EXPECT_EQ(session.TransportState().m_ownKexInit.serverHostKeyAlgorithms, "ssh-rsa,null");
    EXPECT_FALSE(session.authenticator.Saw("Attempting 'gssapi-keyex' authentication."));
    EXPECT_TRUE(session.authenticator.Saw("Attempting 'password' authentication."));
    EXPECT_FALSE(session.hostKeys.askedAsReexchange);
}

// The fields of an SSH_MSG_KEXGSS_COMPLETE.
struct CompleteFields {
    CryptoPP::Integer f;
    std::string mic;
    bool hasToken = false;
    std::string token;
};

CompleteFields ParseComplete(const std::string& payload)
{
    CryptoPP::ByteQueue queue = QueueOf(payload.substr(1));
    CompleteFields fields;
    SSH::ReadMpint(queue, fields.f);
    SSH::ReadString(queue, fields.mic);
    SSH::ReadBoolean(queue, fields.hasToken);
    if (fields.hasToken)
        SSH::ReadString(queue, fields.token);
    return fields;
}

std::string EncodeComplete(const CompleteFields& fields)
{
    std::string payload;
    CryptoPP::StringSink sink(payload);
    SSH::WriteByte(sink, SSH::MsgKexGssComplete);
    SSH::WriteMpint(sink, fields.f);
    SSH::WriteString(sink, fields.mic);
    SSH::WriteBoolean(sink, fields.hasToken);
    if (fields.hasToken)
        SSH::WriteString(sink, fields.token);
    return payload;
}

// An SSH_MSG_KEXGSS_HOSTKEY with a key blob of the algorithm (its numbers are never checked).
std::string HostKeyMessage(const char* algorithm)
{
    return Encoded([algorithm](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, SSH::MsgKexGssHostKey);
        SSH::WriteString(out, Encoded([algorithm](CryptoPP::BufferedTransformation& blob) {
                             SSH::WriteString(blob, algorithm);
                             SSH::WriteMpint(blob, CryptoPP::Integer(65537L));
                             SSH::WriteMpint(blob, CryptoPP::Integer(1234567L));
                         }));
    });
}

bool IsMessage(const std::string& payload, CryptoPP::byte number)
{
    return !payload.empty() && static_cast<CryptoPP::byte>(payload[0]) == number;
}

// Replaces the server's message of that number with what make returns for it.
KexRelay::Rewrite Replacing(CryptoPP::byte number, std::function<std::vector<std::string>(const std::string&)> make)
{
    return [number, make](const std::string& payload) {
        return IsMessage(payload, number) ? make(payload) : std::vector<std::string>{payload};
    };
}

KexRelay::Rewrite BeforeComplete(std::vector<std::string> injected)
{
    return Replacing(SSH::MsgKexGssComplete, [injected](const std::string& complete) {
        std::vector<std::string> messages = injected;
        messages.push_back(complete);
        return messages;
    });
}

KexRelay::Rewrite AlteringComplete(std::function<void(CompleteFields&)> alter)
{
    return Replacing(SSH::MsgKexGssComplete, [alter](const std::string& complete) {
        CompleteFields fields = ParseComplete(complete);
        alter(fields);
        return std::vector<std::string>{EncodeComplete(fields)};
    });
}

struct HostileRow {
    const char* name;
    const char* method;
    bool nullHostKey; // against the server that offers only "null"
    std::function<KexRelay::Rewrite()> rewrite;
    uint32_t reason;
    std::string description;
};

class SshdGssKexHostileTest : public SshdGssKexTest, public testing::WithParamInterface<HostileRow> {};

TEST_P(SshdGssKexHostileTest, EndsTheSession)
{
    const HostileRow& row = GetParam();
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    SshdPeer& server = row.nullHostKey ? *nullPeer : *peer;
    KexRelay relay(server.Port(), row.rewrite());
    Session session(relay.Port(), GssAlgorithms(row.method), "echo logged-in", KeyexOnly());
    ASSERT_EQ(session.Run(), Ending::CauseToDisconnect) << Diagnostics(session, server);
    EXPECT_EQ(session.reason, row.reason);
    EXPECT_EQ(session.cause, row.description);
    EXPECT_FALSE(session.authenticator.m_authenticated);
}

constexpr const char* kGroup1 = SSH::GssGroup1Sha1Method;
constexpr const char* kGex = SSH::GssGexSha1Method;

INSTANTIATE_TEST_SUITE_P(
    Replies, SshdGssKexHostileTest,
    testing::Values(
        // A host key the server did not hash: its MIC no longer verifies.
        HostileRow{"InjectedHostKey", kGroup1, false, [] { return BeforeComplete({HostKeyMessage("ssh-rsa")}); },
                   SSH::DisconnectKeyExchangeFailed, "MIC verification failed"},
        HostileRow{"SecondHostKey", kGroup1, false,
                   [] { return BeforeComplete({HostKeyMessage("ssh-rsa"), HostKeyMessage("ssh-rsa")}); },
                   SSH::DisconnectProtocolError, "SSH_MSG_KEXGSS_HOSTKEY already received during this key exchange"},
        HostileRow{"HostKeyOfAnotherAlgorithm", kGroup1, false,
                   [] { return BeforeComplete({HostKeyMessage("ssh-dss")}); }, SSH::DisconnectProtocolError,
                   "invalid host key algorithm"},
        HostileRow{"HostKeyWhileNullNegotiated", kGex, true,
                   [] { return BeforeComplete({HostKeyMessage("ssh-rsa")}); }, SSH::DisconnectProtocolError,
                   "SSH_MSG_KEXGSS_HOSTKEY received, but the negotiated host key algorithm is 'null'"},
        HostileRow{"AlteredMic", kGex, false,
                   [] { return AlteringComplete([](CompleteFields& fields) { fields.mic.back() ^= 1; }); },
                   SSH::DisconnectKeyExchangeFailed, "MIC verification failed"},
        HostileRow{"PublicValueOne", kGroup1, false,
                   [] { return AlteringComplete([](CompleteFields& fields) { fields.f = CryptoPP::Integer::One(); }); },
                   SSH::DisconnectKeyExchangeFailed, "invalid DH value"},
        // Inside the range, outside the built-in group's subgroup of order (p-1)/2.
        HostileRow{"PublicValueOutsideTheSubgroup", kGroup1, false,
                   [] {
                       return AlteringComplete([](CompleteFields& fields) { fields.f = SSH::DhGroup1.prime - 2; });
                   },
                   SSH::DisconnectKeyExchangeFailed, "invalid DH value"},
        HostileRow{"CompleteWithoutTheFinalToken", kGroup1, false,
                   [] { return AlteringComplete([](CompleteFields& fields) { fields.hasToken = false; }); },
                   SSH::DisconnectProtocolError,
                   "Received SSH_MSG_KEXGSS_COMPLETE without output token when security context not yet complete"},
        HostileRow{"UnexpectedMessageNumber", kGroup1, false,
                   [] { return Replacing(SSH::MsgKexGssComplete, [](const std::string&) {
                            return std::vector<std::string>{MessageWith(35)};
                        }); },
                   SSH::DisconnectProtocolError,
                   "unexpected message number 35, should be SSH_MSG_KEXGSS_HOSTKEY or SSH_MSG_KEXGSS_CONTINUE or "
                   "SSH_MSG_KEXGSS_ERROR or SSH_MSG_KEXGSS_COMPLETE"},
        // 2^1023 + 1 is no safe prime.
        HostileRow{"GroupThatIsNoSafePrime", kGex, false,
                   [] {
                       return Replacing(SSH::MsgKexGssGroup, [](const std::string&) {
                           return std::vector<std::string>{Encoded([](CryptoPP::BufferedTransformation& out) {
                               SSH::WriteByte(out, SSH::MsgKexGssGroup);
                               SSH::WriteMpint(out, CryptoPP::Integer::Power2(1023) + 1);
                               SSH::WriteMpint(out, CryptoPP::Integer::Two());
                           })};
                       });
                   },
                   SSH::DisconnectKeyExchangeFailed, "server-proposed DH group parameters did not validate"}),
    [](const testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

// The first method message: the initial token with e of group 1, or the group request.
TEST_F(SshdGssKexTest, FirstMessagesOfBothMethods)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    for (const char* method : {kGroup1, kGex}) {
        KexRelay relay(peer->Port(), nullptr);
        Session session(relay.Port(), GssAlgorithms(method), "echo logged-in", KeyexOnly());
        ASSERT_EQ(session.Run(), Ending::Done) << Diagnostics(session, *peer);
        const std::vector<std::string> sent = relay.ClientMessages();
        ASSERT_GE(sent.size(), 2u);
        CryptoPP::ByteQueue first = QueueOf(sent[1]);
        CryptoPP::byte number = 0;
        SSH::ReadByte(first, number);
        if (method == kGex) {
            EXPECT_EQ(number, SSH::MsgKexGssGroupReq);
            uint32_t sizes[3] = {};
            for (uint32_t& size : sizes)
                SSH::ReadUint32(first, size);
            EXPECT_EQ(std::vector<uint32_t>(sizes, sizes + 3), (std::vector<uint32_t>{1024, 2048, 8192}));
        } else {
            EXPECT_EQ(number, SSH::MsgKexGssInit);
            std::string token;
            CryptoPP::Integer e;
            SSH::ReadString(first, token);
            SSH::ReadMpint(first, e);
            EXPECT_FALSE(token.empty());
            EXPECT_GT(e, CryptoPP::Integer::One());
            EXPECT_LT(e, SSH::DhGroup1.prime);
        }
        EXPECT_EQ(first.MaxRetrievable(), 0u);
    }
}

// An SSH_MSG_KEXGSS_ERROR is reported, filtered for the terminal, and does not end the exchange;
// the server's disconnect after it does. (Messages are replaced, not added: an added one would
// shift the sequence numbers the MACs cover.)
TEST_F(SshdGssKexTest, ErrorIsReportedAndTheServersDisconnectEndsTheSession)
{
    ASSERT_TRUE(TestRealmKinitAs(kSshdUser));
    const std::string error = Encoded([](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, SSH::MsgKexGssError);
        SSH::WriteUint32(out, 851968);
        SSH::WriteUint32(out, 7);
        SSH::WriteString(out, "no \x1b]0;owned\x07luck");
        SSH::WriteString(out, "en");
    });
    const std::string disconnect = Encoded([](CryptoPP::BufferedTransformation& out) {
        SSH::WriteByte(out, 1);
        SSH::WriteUint32(out, SSH::DisconnectKeyExchangeFailed);
        SSH::WriteString(out, "GSS-API failure");
        SSH::WriteString(out, "");
    });
    KexRelay relay(peer->Port(), Replacing(SSH::MsgKexGssComplete, [&](const std::string&) {
                       return std::vector<std::string>{error, disconnect};
                   }));
    Session session(relay.Port(), GssAlgorithms(kGroup1), "echo logged-in", KeyexOnly());
    ASSERT_EQ(session.Run(), Ending::RemoteDisconnect) << Diagnostics(session, *peer);
    EXPECT_EQ(session.kexFailures.reports, std::vector<std::string>{"851968/7 no ]0;ownedluck [en]"});
}

} // namespace
