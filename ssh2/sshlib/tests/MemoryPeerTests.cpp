// The client's manager and Diffie-Hellman exchange against an in-memory server built from the
// library's own packet encoder and decoder, for what a real server cannot be made to do: a KEXINIT
// with odd reserved bits, a signature by another key, a changed host key on re-exchange, a first
// host key in a re-exchange, bad group-exchange groups and public values, messages held back during
// our re-exchange and the limits of their queue, and channels the server opens.
#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/DhGroups.h"
#include "ssh2/sshlib/DhKexHandler.h"
#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/PacketDecoder.h"
#include "ssh2/sshlib/PacketEncoder.h"
#include "ssh2/sshlib/VersionExchange.h"
#include "ssh2/sshlib/Wire.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

#include <functional>

using namespace SshTest;
using CryptoPP::Integer;

namespace {

// A login that is complete as soon as it starts, so the tests reach the connection stage without
// any authentication messages.
class InstantLogin : public SSH::UserAuthHandler {
public:
    void Start() override { m_authenticated = true; }
    bool HandleMessage(CryptoPP::BufferedTransformation&) override { return false; }
};

// Accepts whatever key it is asked about. A refusal in a test therefore comes from the library,
// and the counter shows whether the question was put at all.
class CountingHostKeys : public SSH::HostKeyHandler {
public:
    bool CheckHostKey(const CryptoPP::SecByteBlock&, const std::string&, bool reexchange) override
    {
        ++asked;
        askedAsReexchange = reexchange;
        return true;
    }
    int asked = 0;
    bool askedAsReexchange = false;
};

// Channels the peer opens come from `opener` when it is set; replies nobody waits for are kept.
class TestManager : public SSH::Manager {
public:
    using SSH::Manager::Manager;
    // The limit that the channel with 5000 wait objects in the peer-open cases has to exceed.
    unsigned int GetMaxWaitObjects() const override { return 4032; }
    std::unique_ptr<SSH::Channel> OnChannelOpenRequest(const std::string& type,
                                                       CryptoPP::BufferedTransformation& openData) override
    {
        // Without an opener the base class decides, which the "no hook" case sees as a refusal for
        // an unknown channel type.
        return opener ? opener(type) : SSH::Manager::OnChannelOpenRequest(type, openData);
    }
    void OnGlobalReplyData(bool success, CryptoPP::BufferedTransformation& data) override
    {
        unexpectedReplies.push_back((success ? "success " : "failure ") + Drain(data));
    }
    std::function<std::unique_ptr<SSH::Channel>(const std::string&)> opener;
    std::vector<std::string> unexpectedReplies;
};

// The private key and the encoded public key are kept apart, so a test can pair one key's blob
// with another key's signature.
struct HostKey {
    CryptoPP::RSA::PrivateKey key;
    std::string blob;
};

HostKey MakeHostKey(CryptoPP::RandomNumberGenerator& rng)
{
    HostKey hostKey;
    hostKey.key.GenerateRandomWithKeySize(rng, 1024);
    // The sink appends to hostKey.blob as the fields are written: the type name, then the
    // exponent, then the modulus, the order of an ssh-rsa public key.
    CryptoPP::StringSink blob(hostKey.blob);
    SSH::WriteString(blob, "ssh-rsa");
    SSH::WriteMpint(blob, hostKey.key.GetPublicExponent());
    SSH::WriteMpint(blob, hostKey.key.GetModulus());
    return hostKey;
}

// Runs the step, which must end the connection with the reason and the description.
void ExpectDisconnect(const std::function<void()>& step, uint32_t reason, const std::string& description)
{
    try {
        step();
        // A step that returns is a failure too. An exception of another type is not caught here
        // and fails the test by itself.
        ADD_FAILURE() << "went on where it should end with: " << description;
    } catch (const SSH::CauseToDisconnect& e) {
        EXPECT_EQ(e.ReasonCode(), reason);
        EXPECT_EQ(e.Description(), description);
    }
}

// The server half: its own transport, decoder and encoder; each exchange is run by hand.
class MemoryPeer : public testing::Test {
protected:
    // The client's limits of the messages it holds back during its own re-exchange.
    explicit MemoryPeer(uint32_t maxQueuedBytes = 26214400, uint32_t maxQueuedMessages = 10000)
        : m_client(m_rng, nullptr, maxQueuedBytes, maxQueuedMessages, -1),
          m_server(m_rng, nullptr, 26214400, 10000, -1),
          m_kex(hostKeys),
          m_toServer(new CryptoPP::ByteQueue),
          m_manager(m_client, m_login, new SSH::PacketEncoder(m_client, m_toServer)),
          m_clientDecoder(m_client, new CryptoPP::Redirector(m_manager)),
          m_fromClient(new MessageRecorder),
          m_serverDecoder(m_server, m_fromClient),
          m_toClient(new CryptoPP::ByteQueue),
          m_serverEncoder(m_server, m_toClient),
          m_hostKey(MakeHostKey(m_rng))
    {
        // The client offers a single algorithm of each kind, the same ones SendServerKexInit
        // lists, so the negotiation has one possible outcome and the Switch methods can name the
        // algorithms directly.
        m_client.AddKexHandler(m_kex);
        m_client.SetHostKeyAlgorithms("ssh-rsa");
        m_client.SetEncryptionAlgorithms("aes128-cbc");
        m_client.SetMacAlgorithms("hmac-sha1");
        m_client.SetCompressionAlgorithms("none");
        m_server.SetProtocolSide(SSH::SideServer);
        // The decoder takes the stages anew for each packet: the client's NEWKEYS switches them.
        m_fromClient->receiver = [this](const std::string& message) {
            // 0x15 is 21, SSH_MSG_NEWKEYS. Packets behind it in the same transfer already use the
            // new keys, so waiting until Pump returns would be too late. AnswerInit has stored the
            // secret and the hash by then.
            if (message == "\x15")
                SwitchServerIncoming();
        };
    }

    // Moves bytes both ways until both wires are empty.
    void Pump()
    {
        // A message handled on one side may put an answer on the other wire, hence the loop.
        // Everything runs on the calling thread, so an exception from the client's manager comes
        // out of here and through ServerSend to the test.
        while (m_toServer->AnyRetrievable() || m_toClient->AnyRetrievable()) {
            m_toServer->TransferAllTo(m_serverDecoder);
            m_toClient->TransferAllTo(m_clientDecoder);
        }
    }

    void ServerSend(const std::string& message)
    {
        // MessageEnd closes the packet; until then the bytes are only part of a message.
        m_serverEncoder.Put(reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size());
        m_serverEncoder.MessageEnd();
        Pump();
    }

    // Version lines and both KEXINITs; the server's has a non-zero reserved field.
    void StartExchange(const std::string& kex)
    {
        SSH::SendVersionLine(m_client, m_manager.Output(), SSH::VersionInfo("memorytest 1.0", false));
        Pump();
        // Drops what the client's version line left in the recorder, so that the next message
        // taken is the client's KEXINIT.
        m_fromClient->Take();
        // No manager runs the server side, so its state is moved on by hand before the client's
        // KEXINIT arrives.
        m_server.m_receiveState = 1;
        m_manager.SendKexInit(false);
        SSH::SendVersionLine(m_server, m_serverEncoder, SSH::VersionInfo("2.0", "TestPeer", "", "SSH-2.0-TestPeer"));
        // The exchange hash covers the client's version line exactly as sent, so it is kept for
        // AnswerInit.
        m_clientVersion = m_client.m_ownVersion.versionLine;
        Pump();
        SendServerKexInit(kex);
    }

    void SendServerKexInit(const std::string& kex)
    {
        SSH::KexInitPacket packet;
        packet.SetKexAlgorithms(kex);
        packet.SetServerHostKeyAlgorithms("ssh-rsa");
        packet.SetEncryptionAlgorithms("aes128-cbc", SSH::DirectionMaskBoth);
        packet.SetMacAlgorithms("hmac-sha1", SSH::DirectionMaskBoth);
        packet.SetCompressionAlgorithms("none", SSH::DirectionMaskBoth);
        m_serverKexInit = Encoded([&](auto& out) { packet.Encode(out); });
        // The message ends with a reserved uint32 that is normally 0; this makes it 00000001. A
        // client that hashed a KEXINIT rebuilt from its parsed fields, and not the bytes it
        // received, would get another hash and reject the signature.
        m_serverKexInit.back() = '\x01';
        ServerSend(m_serverKexInit);
        Pump();
        // The client's KEXINIT was recorded before the message that opens the key agreement, so
        // this takes the first and leaves the second for AnswerInit or the test.
        m_clientKexInit = m_fromClient->Take();
    }

    // Answers the client's KEXDH_INIT (or GEX_INIT) and sends NEWKEYS.
    void AnswerInit(const HostKey& hostKey, const SSH::DhGroup& group, const std::string& gexFields = "",
                    const Integer* forcedF = nullptr)
    {
        auto init = QueueOf(m_fromClient->Take());
        CryptoPP::byte number = 0;
        Integer e;
        SSH::ReadByte(init, number);
        SSH::ReadMpint(init, e);
        // The server's secret exponent, drawn from 2 to p - 2, which leaves out the trivial
        // exponents 0 and 1.
        const Integer y(m_rng, 2, group.prime - 2);
        // A forced f does not belong to y, so the two sides would not agree on k. It serves tests
        // in which the client must refuse the value itself.
        const Integer f = forcedF ? *forcedF : a_exp_b_mod_c(group.generator, y, group.prime);
        const Integer k = a_exp_b_mod_c(e, y, group.prime);
        // Computes the hash both sides must agree on. The order is fixed: client and server
        // version, client and server KEXINIT, host key, any group-exchange fields, then e, f and
        // k. A change in order or encoding shows up at the client as a failed signature check.
        CryptoPP::SecByteBlock hash(20);
        CryptoPP::SHA1 sha;
        CryptoPP::HashFilter hasher(sha, new CryptoPP::ArraySink(hash, hash.size()));
        for (const std::string* text : std::initializer_list<const std::string*>{&m_clientVersion, &m_serverVersion, &m_clientKexInit, &m_serverKexInit,
                                        &hostKey.blob})
            SSH::WriteString(hasher, *text);
        // These fields are already encoded, so they go in without another length prefix. For a
        // fixed group the string is empty and adds nothing.
        SSH::WriteRaw(hasher, reinterpret_cast<const CryptoPP::byte*>(gexFields.data()), gexFields.size());
        for (const Integer* value : std::initializer_list<const Integer*>{&e, &f, &k})
            SSH::WriteMpint(hasher, *value);
        hasher.MessageEnd();
        // Must be set before the reply goes out: the client's NEWKEYS comes back during that same
        // ServerSend, and SwitchServerIncoming derives its keys from these values.
        m_server.m_sharedSecret = k;
        m_server.SetExchangeHash(hash);

        CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Signer signer(hostKey.key);
        std::string signature;
        // The 20 bytes of the exchange hash are signed as a message, so the signer hashes them
        // once more with SHA-1.
        CryptoPP::StringSource(hash, hash.size(), true,
                               new CryptoPP::SignerFilter(m_rng, signer, new CryptoPP::StringSink(signature)));
        // The signature travels as a blob of its own, the algorithm name followed by the raw
        // signature, and is written below as one string.
        const std::string signatureBlob = Encoded([&](auto& out) {
            SSH::WriteString(out, "ssh-rsa");
            SSH::WriteString(out, signature);
        });
        ServerSend(Encoded([&](auto& out) {
            // The group fields also tell which exchange is running; a group exchange has its own
            // reply number because 31 is already used there for the group.
            SSH::WriteByte(out, gexFields.empty() ? SSH::MsgKexDhReply : SSH::MsgKexDhGexReply);
            SSH::WriteString(out, hostKey.blob);
            SSH::WriteMpint(out, f);
            SSH::WriteString(out, signatureBlob);
        }));
    }

    // NEWKEYS both ways, then the service on the first exchange.
    void FinishExchange()
    {
        // NEWKEYS itself still goes out under the old keys, so the outgoing stages switch only
        // after it. Swapping these two lines would make the client misread the packet.
        ServerSend(HexToBytes("15"));
        SwitchServerOutgoing();
        EXPECT_EQ(BytesToHex(m_fromClient->Take()), "15");
        // False in the first exchange only. A re-exchange ends with NEWKEYS, since the service is
        // already running.
        if (!m_server.m_authServiceStarted) {
            m_fromClient->Take(); // SSH_MSG_SERVICE_REQUEST
            m_server.m_authServiceStarted = true;
            ServerSend(Encoded([](auto& out) {
                // 6 is SSH_MSG_SERVICE_ACCEPT, the answer to the request just taken.
                SSH::WriteByte(out, 6);
                SSH::WriteString(out, "ssh-userauth");
            }));
        }
    }

    void SwitchServerOutgoing()
    {
        CryptoPP::SHA1 sha;
        const auto& s = m_server;
        // The session id is passed beside the current exchange hash because the two differ after a
        // re-exchange. The cipher's last argument is false for the sending stage and true for the
        // receiving one, the reverse of the MAC's generate flag.
        m_server.m_outCipher->SetAlgorithm("aes128-cbc", sha, s.m_sharedSecret, s.m_exchangeHash, s.m_sessionId,
                                           SSH::DirectionServerToClient, false);
        // The peer's version may shorten an HMAC-SHA1 key, so the server side has to pass the
        // client's version here.
        m_server.m_outMac->SetAlgorithm("hmac-sha1", sha, s.m_sharedSecret, s.m_exchangeHash, s.m_sessionId,
                                        SSH::DirectionServerToClient, true, m_client.m_ownVersion);
    }

    void SwitchServerIncoming()
    {
        CryptoPP::SHA1 sha;
        const auto& s = m_server;
        m_server.m_inCipher->SetAlgorithm("aes128-cbc", sha, s.m_sharedSecret, s.m_exchangeHash, s.m_sessionId,
                                          SSH::DirectionClientToServer, true);
        m_server.m_inMac->SetAlgorithm("hmac-sha1", sha, s.m_sharedSecret, s.m_exchangeHash, s.m_sessionId,
                                       SSH::DirectionClientToServer, false, m_client.m_ownVersion);
    }

    void Establish()
    {
        StartExchange("diffie-hellman-group14-sha1");
        AnswerInit(m_hostKey, SSH::DhGroup14);
        FinishExchange();
        // Common starting point of the later tests. The receive state returns to the same 6 after
        // a completed re-exchange.
        ASSERT_EQ(m_client.m_receiveState, 6);
        ASSERT_EQ(m_client.m_sendState, 4);
    }

    // The server starts a re-exchange; the client answers with KEXINIT and KEXDH_INIT.
    void ServerReexchange()
    {
        // SendServerKexInit already pumps and keeps the client's KEXINIT, so AnswerInit can follow
        // directly.
        SendServerKexInit("diffie-hellman-group14-sha1");
    }

    // Members are built in this order whatever the initializer list says. The generator comes
    // first because the transports and the host key use it, and each queue or recorder pointer
    // precedes the encoder or decoder that receives it.
    CryptoPP::AutoSeededRandomPool m_rng;
    CountingHostKeys hostKeys;
    InstantLogin m_login;
    SSH::Transport m_client;
    SSH::Transport m_server;
    SSH::DhKexHandler m_kex;
    // The wires and the recorder are attached to encoders and decoders; these pointers let the
    // tests read what arrives there.
    CryptoPP::ByteQueue* m_toServer;
    TestManager m_manager;
    SSH::PacketDecoder m_clientDecoder;
    MessageRecorder* m_fromClient;
    SSH::PacketDecoder m_serverDecoder;
    CryptoPP::ByteQueue* m_toClient;
    SSH::PacketEncoder m_serverEncoder;
    HostKey m_hostKey;
    std::string m_clientVersion;
    // Must equal the version line that StartExchange sends, since it goes into the exchange hash.
    std::string m_serverVersion = "SSH-2.0-TestPeer";
    std::string m_clientKexInit;
    std::string m_serverKexInit;
};

TEST_F(MemoryPeer, ExchangeHashesThePeersKexInitAsReceived)
{
    // This alone proves the point about the KEXINIT: with its odd reserved field hashed
    // differently by the client, the signature check would throw here.
    Establish();
    EXPECT_EQ(hostKeys.asked, 1);
    EXPECT_EQ(m_client.m_sessionId, m_server.m_sessionId);
    ServerSend(HexToBytes("07")); // unknown number: answered, connection goes on
    // 3 is SSH_MSG_UNIMPLEMENTED, followed by the sequence number of the rejected packet as a
    // uint32. The counter has already moved on, hence the - 1: a counter of 5 gives 0300000004.
    // Writing just the last byte is enough while the number stays below 256.
    EXPECT_EQ(BytesToHex(m_fromClient->Take()), "03000000" + BytesToHex(std::string(1, char(m_server.m_outSequence - 1))));
}

TEST_F(MemoryPeer, ReexchangeWithTheSameHostKeyKeepsTheSessionIdAndAsksNoMore)
{
    Establish();
    // Copies, because the re-exchange overwrites the transport's exchange hash.
    const CryptoPP::SecByteBlock sessionId = m_client.m_sessionId;
    const CryptoPP::SecByteBlock firstHash = m_client.m_exchangeHash;
    ServerReexchange();
    AnswerInit(m_hostKey, SSH::DhGroup14);
    FinishExchange();
    EXPECT_EQ(m_client.m_receiveState, 6);
    EXPECT_EQ(m_client.m_sessionId, sessionId);
    // New key pairs give a new hash, while the session id stays that of the first exchange.
    EXPECT_NE(m_client.m_exchangeHash, firstHash);
    EXPECT_EQ(hostKeys.asked, 1);
}

// After a first exchange without a host key (GSS-API with "null"), the first key of a later
// exchange goes to the handler as a re-exchange's; from then on the connection is bound to it.
TEST_F(MemoryPeer, FirstHostKeyOfAReexchangeIsJudgedThenBinds)
{
    Establish();
    // Clearing the stored key stands for a first exchange that delivered none.
    m_client.m_serverHostKey.CleanNew(0);
    ServerReexchange();
    const HostKey other = MakeHostKey(m_rng);
    AnswerInit(other, SSH::DhGroup14);
    FinishExchange();
    // One question came from Establish and one from the re-exchange that found no stored key.
    EXPECT_EQ(hostKeys.asked, 2);
    EXPECT_TRUE(hostKeys.askedAsReexchange);
    EXPECT_EQ(BytesToHex(std::string(reinterpret_cast<const char*>(m_client.m_serverHostKey.data()),
                              m_client.m_serverHostKey.size())),
              BytesToHex(other.blob));
    ServerReexchange();
    // The original key is now the foreign one. It is refused without a third question, although
    // the handler would have accepted it.
    EXPECT_THROW(AnswerInit(m_hostKey, SSH::DhGroup14), SSH::CauseToDisconnect);
    EXPECT_EQ(hostKeys.asked, 2);
}

// The signature over the exchange hash is checked before the host-key handler hears of the key:
// a key that did not sign the exchange never reaches the user's question.
TEST_F(MemoryPeer, BadSignatureFailsTheExchangeBeforeTheHostKeyIsJudged)
{
    StartExchange("diffie-hellman-group14-sha1");
    // Presents the usual public key but signs with an unrelated private one, so the blob is well
    // formed and only the signature is wrong.
    const HostKey forged{MakeHostKey(m_rng).key, m_hostKey.blob};
    ExpectDisconnect([&] { AnswerInit(forged, SSH::DhGroup14); }, SSH::DisconnectHostKeyNotVerifiable,
                     "signature check failed");
    EXPECT_EQ(hostKeys.asked, 0);
    // An exchange that fails must leave no session id behind.
    EXPECT_TRUE(m_client.m_sessionId.empty());
}

TEST_F(MemoryPeer, ReexchangeWithAnotherHostKeyFailsHostKeyVerification)
{
    Establish();
    ServerReexchange();
    const HostKey other = MakeHostKey(m_rng);
    // The signature is valid for the key presented; what fails is the comparison with the key of
    // the first exchange. The handler, which would say yes, is not asked again.
    ExpectDisconnect([&] { AnswerInit(other, SSH::DhGroup14); }, SSH::DisconnectHostKeyNotVerifiable,
                     "host key verification failed");
    EXPECT_EQ(hostKeys.asked, 1);
}

TEST_F(MemoryPeer, ServerValuesOutOfRangeAreRefused)
{
    StartExchange("diffie-hellman-group14-sha1");
    // p - 1 is -1 modulo p, so any power of it is 1 or p - 1 and the shared secret would be one of
    // two known values.
    const Integer pMinusOne = SSH::DhGroup14.prime - 1;
    ExpectDisconnect([&] { AnswerInit(m_hostKey, SSH::DhGroup14, "", &pMinusOne); }, SSH::DisconnectKeyExchangeFailed,
                     "invalid DH value");
}

struct BadGroup {
    const char* what;
    Integer prime;
    Integer generator;
};

class GroupExchangeTest : public MemoryPeer, public testing::WithParamInterface<int> {};

// The rows sit inside the function so that they are built when a test first asks for one. A table
// at namespace scope could be built before DhGroup14, since the order of globals across source
// files is not fixed.
const BadGroup& BadGroupRow(int row)
{
    // The last row subtracts 210 from p. That keeps the value odd, but half of it less one becomes
    // (p-1)/2 - 105, an odd number minus an odd number, which is even and so no prime. A test for
    // primality alone would not catch that.
    static const BadGroup rows[] = {
        {"safe prime below 1024 bits", Integer("0xB10B8F96A080E01DDE92DE5EAE5D54EC52C99FBCFB06A3C69A6A9DCA52D23B6"
                                               "16073E28675A23D189838EF1E2EE652C013ECB4AEA906112324975C3CD49B83B"),
         2},
        {"composite of 2048 bits", SSH::DhGroup14.prime + 2, 2},
        {"generator 1", SSH::DhGroup14.prime, 1},
        {"prime not safe", SSH::DhGroup14.prime - 2 * 3 * 5 * 7, 2},
    };
    return rows[row];
}

TEST_P(GroupExchangeTest, BadGroupsEndTheExchangeBeforeAnyValueIsSent)
{
    StartExchange("diffie-hellman-group-exchange-sha1");
    // 0x22 is 34, the group-exchange request, followed by the minimum, preferred and maximum
    // sizes: 0x400 = 1024, 0x800 = 2048 and 0x2000 = 8192 bits.
    EXPECT_EQ(BytesToHex(m_fromClient->Take()), "22000004000000080000002000");
    const BadGroup& group = BadGroupRow(GetParam());
    try {
        ServerSend(Encoded([&](auto& out) {
            // Number 31 has two meanings: the reply in a fixed-group exchange, and the message
            // that carries p and g in a group exchange.
            SSH::WriteByte(out, SSH::MsgKexDhReply);
            SSH::WriteMpint(out, group.prime);
            SSH::WriteMpint(out, group.generator);
        }));
        FAIL() << group.what << " accepted";
    } catch (const SSH::CauseToDisconnect& e) {
        EXPECT_EQ(e.ReasonCode(), SSH::DisconnectKeyExchangeFailed) << group.what;
        EXPECT_EQ(e.Description(), "server-proposed DH group parameters did not validate");
    }
    // The client must not have sent its public value e for a group it rejects.
    EXPECT_TRUE(m_fromClient->messages.empty()) << group.what;
}

// The range has to match the number of rows in BadGroupRow, which does not check its index.
INSTANTIATE_TEST_SUITE_P(Groups, GroupExchangeTest, testing::Range(0, 4));

TEST_F(MemoryPeer, GroupExchangeWithAGoodGroupCompletes)
{
    StartExchange("diffie-hellman-group-exchange-sha1");
    // Removes the group request, so that AnswerInit finds the client's public value as the next
    // message.
    m_fromClient->Take();
    const SSH::DhGroup& group = SSH::DhGroup14;
    ServerSend(Encoded([&](auto& out) {
        SSH::WriteByte(out, SSH::MsgKexDhReply);
        SSH::WriteMpint(out, group.prime);
        SSH::WriteMpint(out, group.generator);
    }));
    // In a group exchange the hash also covers the three sizes the client asked for and the group
    // it was given. They must equal the request's 1024, 2048 and 8192, or the client rejects the
    // signature.
    const std::string gexFields = Encoded([&](auto& out) {
        SSH::WriteUint32(out, 1024);
        SSH::WriteUint32(out, 2048);
        SSH::WriteUint32(out, 8192);
        SSH::WriteMpint(out, group.prime);
        SSH::WriteMpint(out, group.generator);
    });
    AnswerInit(m_hostKey, group, gexFields);
    FinishExchange();
    EXPECT_EQ(m_client.m_receiveState, 6);
}

TEST_F(MemoryPeer, ConnectireceiversDuringOurReexchangeWaitForTheNewKeys)
{
    Establish();
    // The client starts this time, and its KEXINIT is kept below because the exchange hash needs
    // it.
    m_manager.SendKexInit(false);
    Pump();
    m_clientKexInit = m_fromClient->Take();
    ServerSend(HexToBytes("78")); // 120: held back, answered only after the exchange
    // The late answer must name the packet it answers, so the number is noted before further
    // packets move the counter.
    const uint32_t heldSequence = m_server.m_outSequence - 1;
    ServerSend(HexToBytes("0200000000")); // SSH_MSG_IGNORE is processed at once
    // Still 1 after two messages: the SSH_MSG_IGNORE did not join the queue.
    EXPECT_EQ(m_manager.QueuedMessageCount(), 1u);
    EXPECT_TRUE(m_fromClient->messages.empty());
    // Built by hand because SendServerKexInit would take the next client message as the client's
    // KEXINIT. That one was already taken, so it would swallow the KEXDH_INIT that AnswerInit
    // needs.
    SSH::KexInitPacket packet;
    packet.SetKexAlgorithms("diffie-hellman-group14-sha1");
    packet.SetServerHostKeyAlgorithms("ssh-rsa");
    packet.SetEncryptionAlgorithms("aes128-cbc", SSH::DirectionMaskBoth);
    packet.SetMacAlgorithms("hmac-sha1", SSH::DirectionMaskBoth);
    packet.SetCompressionAlgorithms("none", SSH::DirectionMaskBoth);
    m_serverKexInit = Encoded([&](auto& out) { packet.Encode(out); });
    ServerSend(m_serverKexInit);
    AnswerInit(m_hostKey, SSH::DhGroup14);
    FinishExchange();
    EXPECT_EQ(m_manager.QueuedMessageCount(), 0u);
    // FinishExchange has taken the client's NEWKEYS, so this answer came behind it and under the
    // new keys.
    EXPECT_EQ(BytesToHex(m_fromClient->Take()), "03" + BytesToHex(SSH::Uint32ToString(heldSequence)));
}

struct QueueLimitCase {
    const char* what;
    uint32_t maxBytes;
    uint32_t maxMessages;
    size_t messageSize;
    // With a limit of 20 bytes and messages of 16, the totals compared are 0, 16 and 32, so two
    // are held and the third fails. With a limit of 2 messages the counts are 0, 1, 2 and 3, so
    // the fourth fails.
    uint32_t heldBeforeOverflow; // the limits are compared before a message is added
    const char* description;
};

const QueueLimitCase kQueueLimitCases[] = {
    {"bytes", 20, 10000, 16, 2,
     "incoming message queue overflowed while waiting response to our key re-exchange request (too many bytes)"},
    {"messages", 26214400, 2, 16, 3,
     "incoming message queue overflowed while waiting response to our key re-exchange request (too many messages)"},
};

class QueueLimit : public MemoryPeer, public testing::WithParamInterface<QueueLimitCase> {
protected:
    // The limits go to the client's transport when it is constructed, so they have to be passed
    // through the base constructor and cannot be set in the test body.
    QueueLimit() : MemoryPeer(GetParam().maxBytes, GetParam().maxMessages) {}
};

// Connection messages that keep coming while the peer does not answer our re-exchange end the
// connection once the held ones pass a limit.
TEST_P(QueueLimit, OverflowEndsTheConnection)
{
    const QueueLimitCase& c = GetParam();
    Establish();
    m_manager.SendKexInit(false);
    Pump();
    // Removes the client's KEXINIT and leaves it unanswered, which keeps the client holding
    // messages back.
    m_fromClient->Take();
    // The number byte counts towards the size, so 16 bytes are 0x78 and 15 characters.
    const std::string message = HexToBytes("78") + std::string(c.messageSize - 1, 'x');
    for (uint32_t held = 0; held < c.heldBeforeOverflow; ++held)
        ServerSend(message);
    EXPECT_EQ(m_manager.QueuedMessageCount(), c.heldBeforeOverflow);
    ExpectDisconnect([&] { ServerSend(message); }, SSH::DisconnectProtocolError, c.description);
}

INSTANTIATE_TEST_SUITE_P(Limits, QueueLimit, testing::ValuesIn(kQueueLimitCases),
                         [](const testing::TestParamInfo<QueueLimitCase>& info) { return std::string(info.param.what); });

// A server's disconnect ends the session with its reason, even when more bytes follow in the same read.
TEST_F(MemoryPeer, MessagesBehindADisconnectAreDropped)
{
    Establish();
    for (const std::string& message : {Encoded([](auto& out) {
                                           SSH::WriteByte(out, 1);
                                           SSH::WriteUint32(out, SSH::DisconnectKeyExchangeFailed);
                                           SSH::WriteString(out, "going away");
                                           SSH::WriteString(out, "");
                                       }),
                                       HexToBytes("15"), HexToBytes("78")}) {
        // Written to the encoder without ServerSend, which would pump after each message. This way
        // all three packets wait on the wire together when the client starts to read.
        m_serverEncoder.Put(reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size());
        m_serverEncoder.MessageEnd();
    }
    // The client has to return normally: the disconnect is recorded in the manager, and the stray
    // NEWKEYS behind it must not be treated as a protocol error.
    EXPECT_NO_THROW(Pump());
    EXPECT_EQ(m_client.m_receiveState, 7);
    EXPECT_EQ(m_manager.DisconnectReason(), SSH::DisconnectKeyExchangeFailed);
    // The unknown message 0x78 would otherwise have drawn an SSH_MSG_UNIMPLEMENTED.
    EXPECT_TRUE(m_fromClient->messages.empty());
}

TEST_F(MemoryPeer, MessageSizeLimit)
{
    Establish();
    // One number byte, a 4-byte length and MaxMessageSize - 5 bytes of data make a well-formed
    // SSH_MSG_IGNORE of exactly the largest size.
    std::string ignore = HexToBytes("02") + SSH::Uint32ToString(SSH::MaxMessageSize - 5);
    ignore.resize(SSH::MaxMessageSize, '\0');
    m_manager.Put(reinterpret_cast<const CryptoPP::byte*>(ignore.data()), ignore.size());
    m_manager.MessageEnd();
    ignore.push_back('\0');
    // Puts a full-sized message again but does not end it, so that the next single byte is the one
    // over the limit.
    m_manager.Put(reinterpret_cast<const CryptoPP::byte*>(ignore.data()), ignore.size() - 1);
    try {
        // The refusal comes from Put itself, before any MessageEnd, so an oversized message is not
        // collected to its end first.
        m_manager.Put(reinterpret_cast<const CryptoPP::byte*>("x"), 1);
        FAIL() << "message over the limit accepted";
    } catch (const SSH::CauseToDisconnect& e) {
        EXPECT_EQ(e.Description(), "decompressed packet length too large");
    }
}

// What a channel the peer opened was told and how it answered; outlives the channel.
struct PeerChannelLog {
    std::string openData;
    std::vector<std::string> failures;
    int laterAsks = 0;
};

// A channel the peer opens; it accepts at once, on a later pass, or refuses.
class PeerOpenedChannel : public SSH::Channel {
public:
    // The answers follow the ways AcceptOpen can end: returning true confirms now, returning false
    // leaves the open pending until AcceptOpenLater, and throwing ChannelOpenFailure refuses.
    enum class Answer { AtOnce, Later, Refuse };

    PeerOpenedChannel(SSH::Manager& manager, Answer answer, unsigned int waitObjects, PeerChannelLog& log)
        : SSH::Channel(manager, "x11", false, 16384, 32768, 32768, 1.0),
          m_answer(answer),
          m_waitObjects(waitObjects),
          m_log(log)
    {
    }
    bool AcceptOpen(SSH::Manager&, CryptoPP::BufferedTransformation& openData,
                    CryptoPP::BufferedTransformation& confirmation) override
    {
        m_log.openData = Drain(openData);
        if (m_answer == Answer::Refuse)
            throw SSH::ChannelOpenFailure(2, "connect failed", "en");
        // Written for Later as well, yet the confirmation sent on the next pass has no "ok": data
        // from a call that returned false is not used.
        confirmation.Put(reinterpret_cast<const CryptoPP::byte*>("ok"), 2);
        return m_answer == Answer::AtOnce;
    }
    bool AcceptOpenLater(SSH::Manager&, CryptoPP::BufferedTransformation&) override
    {
        ++m_log.laterAsks;
        return true;
    }
    // Told of refusals the manager decides on. When the channel itself throws from AcceptOpen, the
    // cases expect no call.
    void OnChannelOpenFailed(SSH::Manager&, uint32_t reason, const std::string& description,
                             const std::string& language) override
    {
        m_log.failures.push_back(std::to_string(reason) + " " + description + " [" + language + "]");
    }
    // The manager compares this with its limit of 4032, so 5000 is refused and 0 passes.
    unsigned int GetMaxWaitObjectCount() const override { return m_waitObjects; }
    CryptoPP::BufferedTransformation& GetReceiveTarget() override { return m_sink; }
    void OnReceiveException(const std::exception*) override {}
    bool ParsePacket() override { return false; }
    void ProduceOutput(uint32_t) override {}
    void GetWaitObjects(CryptoPP::WaitObjectContainer&, bool, const CryptoPP::CallStack&) override {}

private:
    Answer m_answer;
    unsigned int m_waitObjects;
    PeerChannelLog& m_log;
    CryptoPP::ByteQueue m_sink;
};

// A refusal in the reply column reads 5c (92), the peer's channel 7, the reason, then description
// and language as strings. In "connect failed" the length 0000000e is 14. A confirmation starts
// with 5b (91).
struct PeerOpenCase {
    const char* what;
    bool hook;
    PeerOpenedChannel::Answer answer;
    unsigned int waitObjects;
    uint32_t maxPacket;
    const char* reply;     // the client's answer to the open, in hex; empty: none before the next pass
    const char* failure;   // what OnChannelOpenFailed was told; empty: nothing
    uint32_t channels;     // channels in the table afterwards
};

// The server's channel 7 asks for an "x11" channel; the confirmation carries channel 0, a window
// of 16384 (4000) and packets of 32768 (8000), then the channel's own data ("ok").
const PeerOpenCase kPeerOpenCases[] = {
    {"no hook: refused as an unknown type", false, PeerOpenedChannel::Answer::AtOnce, 0, 32768,
     "5c00000007000000030000001a6368616e6e656c2074797065206e6f7420737570706f7274656400000002656e", "", 0},
    {"accepted at once", true, PeerOpenedChannel::Answer::AtOnce, 0, 32768, "5b000000070000000000004000000080006f6b",
     "", 1},
    {"accepted on the next pass", true, PeerOpenedChannel::Answer::Later, 0, 32768, "", "", 1},
    {"refused by the channel", true, PeerOpenedChannel::Answer::Refuse, 0, 32768,
     "5c00000007000000020000000e636f6e6e656374206661696c656400000002656e", "", 0},
    {"more wait objects than the loop can take", true, PeerOpenedChannel::Answer::AtOnce, 5000, 32768,
     "5c0000000700000004000000396e756d626572206f662073796e6368726f6e697a6174696f6e206f626a6563747320657863656564"
     "7320737570706f72746564206c696d697400000000",
     "4 number of synchronization objects exceeds supported limit []", 0},
    {"a maximum packet size of 0", true, PeerOpenedChannel::Answer::AtOnce, 0, 0,
     "5c000000070000000100000017696e76616c6964206d6178207061636b65742073697a6500000000",
     "1 invalid max packet size []", 0},
};

class PeerOpen : public MemoryPeer, public testing::WithParamInterface<int> {};

TEST_P(PeerOpen, AnsweredAsTheChannelDecides)
{
    const PeerOpenCase& c = kPeerOpenCases[GetParam()];
    SCOPED_TRACE(c.what);
    Establish();
    PeerChannelLog log;
    // With no hook the opener stays empty and the manager's own refusal is what gets tested.
    if (c.hook)
        m_manager.opener = [&](const std::string& type) {
            EXPECT_EQ(type, "x11");
            return std::make_unique<PeerOpenedChannel>(m_manager, c.answer, c.waitObjects, log);
        };
    ServerSend(Encoded([&](auto& out) {
        // 90 is SSH_MSG_CHANNEL_OPEN: the type, the sender's channel, its window and maximum
        // packet size, then the address and port that belong to "x11".
        SSH::WriteByte(out, 90);
        SSH::WriteString(out, "x11");
        SSH::WriteUint32(out, 7);
        SSH::WriteUint32(out, 65536);
        SSH::WriteUint32(out, c.maxPacket);
        SSH::WriteString(out, "127.0.0.1");
        SSH::WriteUint32(out, 6010);
    }));
    // An empty column means that no answer may have gone out yet, which the check after this block
    // confirms.
    if (*c.reply) {
        EXPECT_EQ(BytesToHex(m_fromClient->Take()), c.reply);
    }
    EXPECT_TRUE(m_fromClient->messages.empty());
    EXPECT_EQ(log.failures, *c.failure ? std::vector<std::string>{c.failure} : std::vector<std::string>{});
    EXPECT_EQ(m_manager.ChannelCount(), c.channels);
    if (c.hook && c.waitObjects == 0 && c.maxPacket != 0) {
        // The channel should see just the type-specific rest, the address and the port, because
        // the manager has consumed the common fields before it.
        EXPECT_EQ(BytesToHex(log.openData), BytesToHex(Encoded([](auto& out) {
                      SSH::WriteString(out, "127.0.0.1");
                      SSH::WriteUint32(out, 6010);
                  })));
    }
    if (c.answer != PeerOpenedChannel::Answer::Later)
        return;
    // The channel already holds number 0 in the table while its open is unanswered.
    EXPECT_EQ(m_manager.FindChannel(0)->GetState(), SSH::Channel::OpenedByPeer);
    m_manager.ServiceChannels();
    // ServiceChannels writes to the client's wire outside any ServerSend, so the bytes have to be
    // moved by hand.
    Pump();
    EXPECT_EQ(log.laterAsks, 1);
    EXPECT_EQ(BytesToHex(m_fromClient->Take()), "5b00000007000000000000400000008000");
    EXPECT_EQ(m_manager.FindChannel(0)->GetState(), SSH::Channel::Open);
}

// One index for each row of kPeerOpenCases; a new row needs a larger range to be run.
INSTANTIATE_TEST_SUITE_P(Cases, PeerOpen, testing::Range(0, 6));

TEST_F(MemoryPeer, GlobalReplyThatNoRequestAwaitsReachesTheHook)
{
    Establish();
    // 0x51 is 81, SSH_MSG_REQUEST_SUCCESS. No global request is outstanding, so the reply and its
    // data go to OnGlobalReplyData and the connection goes on.
    ServerSend(HexToBytes("51") + "data");
    EXPECT_EQ(m_manager.unexpectedReplies, std::vector<std::string>{"success data"});
}

} // namespace
