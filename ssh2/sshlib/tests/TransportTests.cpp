// Transport state: preference lists, side, exchange hash, KEXINIT building and negotiation.
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

using namespace SshTest;

namespace {

// A key exchange handler with fixed answers for the list and negotiation tests. Its message
// methods do nothing, so no exchange ever runs; only its names, side and two flags matter to the
// transport here.
class FakeKexHandler : public SSH::KexHandler {
public:
    FakeKexHandler(std::string names, int side = SSH::SideClient, bool reexchange = true, bool nullHostKey = false)
        : m_side(side), m_reexchange(reexchange), m_nullHostKey(nullHostKey)
    {
        // The name list is a base-class member, so it cannot go in the initialiser list. Tests
        // also change it later to alter what the handler offers.
        m_algorithmNames = std::move(names);
    }
    std::string AlgorithmNames() const override { return m_algorithmNames; }
    int Side() const override { return m_side; }
    bool SupportsReexchange() const override { return m_reexchange; }
    bool NullHostKeyPermitted() const override { return m_nullHostKey; }
    void BeginKex(CryptoPP::BufferedTransformation&) override {}
    bool ProcessMessage(CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&) override { return true; }
    CryptoPP::HashTransformation& Result() override { return m_hash; }

private:
    int m_side;
    bool m_reexchange;
    bool m_nullHostKey;
    CryptoPP::SHA1 m_hash;
};

// Accepts every kind of trace and keeps the lines in order, so a test can compare the whole trace
// at once.
class RecordingTrace : public SSH::TraceSink {
public:
    bool WantsTrace(SSH::TraceKind) const override { return true; }
    void WriteTrace(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// A client transport with a Diffie-Hellman-like handler and a server offer it can meet.
class TransportFixture : public testing::Test {
protected:
    TransportFixture() : m_transport(m_rng, &m_trace, 26214400, 10000, -1) {}

    void SetServerOffer(const std::function<void(SSH::KexInitPacket&)>& change = {})
    {
        // Writes the peer's packet directly, without decoding one. All algorithm lists are set
        // again before change runs, so one case's alteration does not reach the next;
        // firstKexPacketFollows is not reset. The orders differ from the client's defaults, which
        // shows whose preference wins.
        SSH::KexInitPacket& server = m_transport.m_peerKexInit;
        server.kexAlgorithms = "diffie-hellman-group1-sha1,diffie-hellman-group14-sha1";
        server.serverHostKeyAlgorithms = "ssh-dss,ssh-rsa";
        server.SetEncryptionAlgorithms("aes128-cbc,aes256-cbc", SSH::DirectionMaskBoth);
        server.SetMacAlgorithms("hmac-md5,hmac-sha1", SSH::DirectionMaskBoth);
        server.SetCompressionAlgorithms("none", SSH::DirectionMaskBoth);
        if (change)
            change(server);
    }

    // Turns the outcome of a negotiation into text that a test can compare. Success gives
    // "negotiated", so an expected failure that does not happen shows up as a mismatch; an
    // exception of another type escapes and fails the test.
    std::string NegotiationFailure()
    {
        try {
            m_transport.NegotiateAlgorithms();
        } catch (const SSH::CauseToDisconnect& e) {
            EXPECT_EQ(e.ReasonCode(), SSH::DisconnectKeyExchangeFailed);
            return e.Description();
        }
        return "negotiated";
    }

    // The generator and the trace must stay declared before the transport: members are constructed
    // in declaration order, and the transport's constructor receives both.
    CryptoPP::AutoSeededRandomPool m_rng;
    RecordingTrace m_trace;
    SSH::Transport m_transport;
    // Not registered by the fixture: a handler also fixes the protocol side, so each test that
    // wants this one adds it itself, and the others remain free to choose the server side.
    FakeKexHandler m_dh{"diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1,diffie-hellman-group1-sha1"};
};

TEST_F(TransportFixture, FirstKexInitOffersTheDefaultLists)
{
    m_transport.AddKexHandler(m_dh);
    // Held by value, so that building the second packet below cannot change the cookie it is
    // compared with.
    const SSH::KexInitPacket own = m_transport.BuildOwnKexInit();
    EXPECT_EQ(own.kexAlgorithms, m_dh.m_algorithmNames);
    EXPECT_EQ(own.serverHostKeyAlgorithms, "ssh-rsa,ssh-dss");
    const char* encryption =
        "aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,arcfour,cast128-cbc";
    EXPECT_EQ(own.encryptionClientToServer, encryption);
    EXPECT_EQ(own.encryptionServerToClient, encryption);
    EXPECT_EQ(own.macClientToServer, "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96");
    EXPECT_EQ(own.macServerToClient, "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96");
    EXPECT_EQ(own.compressionClientToServer, "zlib,none");
    EXPECT_EQ(own.compressionServerToClient, "zlib,none");
    EXPECT_EQ(own.languagesClientToServer, "");
    EXPECT_FALSE(own.firstKexPacketFollows);
    const SSH::KexInitPacket second = m_transport.BuildOwnKexInit();
    EXPECT_NE(own.cookie, second.cookie) << "a new cookie for every KEXINIT";
}

TEST_F(TransportFixture, ListSettersValidateAgainstTheSupportedNames)
{
    m_transport.SetEncryptionAlgorithms("none,arcfour");
    EXPECT_EQ(m_transport.EncryptionAlgorithms(), "none,arcfour");
    // In turn: an empty list, an empty name inside a list, a known name in the wrong case, and a
    // name that is not supported. One bad name refuses the whole list.
    for (const char* refused : {"", "aes128-cbc,,none", "AES128-CBC", "aes128-ctr"}) {
        try {
            m_transport.SetEncryptionAlgorithms(refused);
            ADD_FAILURE() << refused;
        } catch (const CryptoPP::InvalidArgument& e) {
            EXPECT_STREQ(e.what(), "KexInitPacket::SetEncryptionAlgorithms(): invalid algorithm list");
        }
    }
    EXPECT_EQ(m_transport.EncryptionAlgorithms(), "none,arcfour") << "a refused list keeps the previous one";
    m_transport.SetMacAlgorithms("none");
    EXPECT_THROW(m_transport.SetMacAlgorithms("hmac-sha2-256"), CryptoPP::InvalidArgument);
    EXPECT_THROW(m_transport.SetCompressionAlgorithms("deflate"), CryptoPP::InvalidArgument);
    EXPECT_EQ(m_transport.MacAlgorithms(), "none");
    EXPECT_EQ(m_transport.CompressionAlgorithms(), "zlib,none");
    // Host-key names are not checked against a supported set, unlike the cipher, MAC and
    // compression lists above.
    m_transport.SetHostKeyAlgorithms("anything,goes");
    EXPECT_EQ(m_transport.HostKeyAlgorithms(), "anything,goes");
}

// Adding a server handler is enough to fix the side. Setting host-key preferences belongs to the
// client, so it then conflicts. Naming the same side again is allowed, and a failed side
// requirement is a disconnect, not an invalid argument.
TEST_F(TransportFixture, ProtocolSideIsFixedOnce)
{
    FakeKexHandler serverHandler("x", SSH::SideServer);
    m_transport.AddKexHandler(serverHandler);
    EXPECT_EQ(m_transport.ProtocolSide(), SSH::SideServer);
    try {
        m_transport.SetHostKeyAlgorithms("ssh-rsa");
        FAIL();
    } catch (const CryptoPP::InvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Operation conflicts with previous operations determining protocol side");
    }
    m_transport.SetProtocolSide(SSH::SideServer);
    EXPECT_THROW(m_transport.RequireClientSide(), SSH::CauseToDisconnect);
    m_transport.RequireServerSide();
}

// The two directions keep separate states: moving the receive state to 2 satisfies its own check
// but leaves the send state where it was, so requiring 1 there fails. The text speaks of a
// received packet for either direction.
TEST_F(TransportFixture, WrongStateIsAProtocolError)
{
    m_transport.m_receiveState = 2;
    m_transport.RequireReceiveState(2);
    try {
        m_transport.RequireSendState(1);
        FAIL();
    } catch (const SSH::CauseToDisconnect& e) {
        EXPECT_EQ(e.ReasonCode(), SSH::DisconnectProtocolError);
        EXPECT_EQ(e.Description(), "received packet inappropriate for current transport state");
    }
}

// The session identifier must stay the same for the whole connection, because authentication
// signatures and key derivation use it. A re-exchange replaces only the current exchange hash; the
// different contents and lengths show which value was kept.
TEST_F(TransportFixture, FirstExchangeHashBecomesTheSessionId)
{
    const CryptoPP::SecByteBlock first(reinterpret_cast<const CryptoPP::byte*>("first"), 5);
    const CryptoPP::SecByteBlock second(reinterpret_cast<const CryptoPP::byte*>("second"), 6);
    m_transport.SetExchangeHash(first);
    m_transport.SetExchangeHash(second);
    EXPECT_EQ(m_transport.m_exchangeHash, second);
    EXPECT_EQ(m_transport.m_sessionId, first);
}

// The first name in the client's list that the server also has wins. The GSS names come first but
// the server lacks them, so group14 is next, although the server puts group1 ahead of it. In the
// same way aes256-cbc beats the server's first choice aes128-cbc, and zlib falls through to none.
TEST_F(TransportFixture, NegotiationFollowsTheClientsOrderAndPicksTheHandler)
{
    FakeKexHandler gss("gss-gex-sha1-toWM5Slw5Ew8Mqkay+al2g==,gss-group1-sha1-toWM5Slw5Ew8Mqkay+al2g==",
                       SSH::SideClient, true, true);
    m_transport.AddKexHandler(gss);
    m_transport.AddKexHandler(m_dh);
    const SSH::KexInitPacket& own = m_transport.BuildOwnKexInit();
    EXPECT_EQ(own.kexAlgorithms, gss.m_algorithmNames + "," + m_dh.m_algorithmNames);
    // "null" is added at the end because the GSS handler permits an exchange without a host key.
    EXPECT_EQ(own.serverHostKeyAlgorithms, "ssh-rsa,ssh-dss,null");
    SetServerOffer();
    // Set by hand, since no packet arrives here; negotiation has to clear it so that the same
    // KEXINIT is not used twice.
    m_transport.m_peerKexInitReceived = true;
    m_transport.NegotiateAlgorithms();
    EXPECT_FALSE(m_transport.m_peerKexInitReceived);
    EXPECT_EQ(m_transport.NegotiatedKexAlgorithm(), "diffie-hellman-group14-sha1");
    EXPECT_EQ(m_transport.m_negotiatedHandler, &m_dh) << "the GSS handler does not offer the method";
    EXPECT_EQ(m_dh.m_transport, &m_transport);
    EXPECT_EQ(m_transport.NegotiatedHostKeyAlgorithm(), "ssh-rsa");
    EXPECT_EQ(m_transport.NegotiatedEncryptionAlgorithm(SSH::DirectionClientToServer), "aes256-cbc");
    EXPECT_EQ(m_transport.NegotiatedMacAlgorithm(SSH::DirectionServerToClient), "hmac-sha1");
    EXPECT_EQ(m_transport.NegotiatedCompressionAlgorithm(SSH::DirectionServerToClient), "none");
}

TEST_F(TransportFixture, EachCategoryWithNothingInCommonFailsWithItsText)
{
    m_transport.AddKexHandler(m_dh);
    m_transport.BuildOwnKexInit();
    struct Case {
        std::function<void(SSH::KexInitPacket&)> change;
        const char* failure;
    };
    // Each row spoils one list, and the two directions are spoilt separately because they are
    // negotiated separately. The first row also breaks the host-key list, which shows that the key
    // exchange method is checked first. An empty list counts as nothing in common.
    const Case cases[] = {
        {[](auto& s) { s.kexAlgorithms = "ecdh-sha2-nistp256"; s.serverHostKeyAlgorithms = "x"; },
         "failed to negotiate key exchange algorithm"},
        {[](auto& s) { s.serverHostKeyAlgorithms = "ssh-ed25519"; }, "failed to negotiate host key algorithm"},
        {[](auto& s) { s.encryptionClientToServer = "aes128-ctr"; },
         "failed to negotiate client to server encryption algorithm"},
        {[](auto& s) { s.encryptionServerToClient = "aes128-ctr"; },
         "failed to negotiate server to client encryption algorithm"},
        {[](auto& s) { s.macClientToServer = "hmac-sha2-256"; }, "failed to negotiate client to server MAC algorithm"},
        {[](auto& s) { s.macServerToClient = ""; }, "failed to negotiate server to client MAC algorithm"},
        {[](auto& s) { s.compressionClientToServer = "deflate"; },
         "failed to negotiate client to server compression algorithm"},
        {[](auto& s) { s.compressionServerToClient = "zlib@openssh.com"; },
         "failed to negotiate server to client compression algorithm"},
    };
    for (const Case& c : cases) {
        SetServerOffer(c.change);
        EXPECT_EQ(NegotiationFailure(), c.failure);
    }
    SetServerOffer([](auto& s) { s.kexAlgorithms = "diffie-hellman-group-exchange-sha1"; });
    // Makes the handler and the packet disagree: both KEXINITs name only group-exchange, so that
    // method is agreed, but the sole handler now lists only group14 and cannot be chosen.
    m_dh.m_algorithmNames = "diffie-hellman-group14-sha1";
    m_transport.m_ownKexInit.kexAlgorithms = "diffie-hellman-group-exchange-sha1";
    EXPECT_EQ(NegotiationFailure(), "a kex handler for the negotiated key exchange method could not be found");
}

// With the transport as server, the peer's packet holds the client's offer. Our list starts with
// group1 and the client's with group14, so group14 shows that the client's order still decides.
// Only the dss signer is registered, so ssh-rsa is passed over although the client prefers it.
TEST_F(TransportFixture, ServerSideLetsTheClientsOrderDecideAndPicksTheSigner)
{
    FakeKexHandler serverDh("diffie-hellman-group1-sha1,diffie-hellman-group14-sha1", SSH::SideServer);
    m_transport.AddKexHandler(serverDh);
    CryptoPP::DSA::PrivateKey dsaKey;
    SSH::Signer dss(&dsaKey, nullptr);
    // The signer and its name list are filled in directly and must agree: the offer is built from
    // the names, while the signer is looked up in the vector.
    m_transport.m_signers.push_back(&dss);
    m_transport.m_signerAlgorithms = "ssh-dss";
    EXPECT_EQ(m_transport.BuildOwnKexInit().serverHostKeyAlgorithms, "ssh-dss");
    SetServerOffer([](auto& client) {
        client.kexAlgorithms = "diffie-hellman-group14-sha1,diffie-hellman-group1-sha1";
        client.serverHostKeyAlgorithms = "ssh-rsa,ssh-dss";
    });
    m_transport.NegotiateAlgorithms();
    EXPECT_EQ(m_transport.NegotiatedKexAlgorithm(), "diffie-hellman-group14-sha1");
    EXPECT_EQ(m_transport.m_negotiatedSigner, &dss);

    // Now both packets name ssh-rsa, so it is agreed, but the only signer is for ssh-dss and the
    // lookup fails.
    m_transport.m_ownKexInit.serverHostKeyAlgorithms = "ssh-rsa";
    EXPECT_EQ(NegotiationFailure(), "a host key for the negotiated host key algorithm could not be found");
}

TEST_F(TransportFixture, ReexchangeOffersOnlyHandlersThatSupportIt)
{
    FakeKexHandler once("gss-group1-sha1-x", SSH::SideClient, false, true);
    m_transport.AddKexHandler(once);
    EXPECT_EQ(m_transport.BuildKexAlgorithmList(), "gss-group1-sha1-x");
    EXPECT_EQ(m_transport.BuildHostKeyAlgorithmList(), "ssh-rsa,ssh-dss,null");
    // A count above zero makes the next exchange a re-exchange. The handler that does not support
    // one drops out, and "null" goes with it, since no remaining handler permits a missing host
    // key. The empty method list then fails negotiation.
    m_transport.m_kexCount = 1;
    EXPECT_EQ(m_transport.BuildKexAlgorithmList(), "");
    EXPECT_EQ(m_transport.BuildHostKeyAlgorithmList(), "ssh-rsa,ssh-dss");
    m_transport.BuildOwnKexInit();
    SetServerOffer();
    EXPECT_EQ(NegotiationFailure(), "failed to negotiate key exchange algorithm");
}

// A guess is right when the first names on both sides match. The default offer starts with group1
// and ssh-dss against our group14 and ssh-rsa, so it is wrong; the second offer matches both. Each
// call writes a trace line, even when the peer announced no guess.
TEST_F(TransportFixture, WrongGuessIsReportedAndTraced)
{
    m_transport.AddKexHandler(m_dh);
    m_transport.BuildOwnKexInit();
    SetServerOffer();
    EXPECT_FALSE(m_transport.PeerGuessIsWrong()) << "no guess announced";
    m_transport.m_peerKexInit.firstKexPacketFollows = true;
    EXPECT_TRUE(m_transport.PeerGuessIsWrong()) << "the first kex names differ";
    SetServerOffer([](auto& s) {
        s.kexAlgorithms = "diffie-hellman-group14-sha1";
        s.serverHostKeyAlgorithms = "ssh-rsa";
        s.firstKexPacketFollows = true;
    });
    EXPECT_FALSE(m_transport.PeerGuessIsWrong());
    EXPECT_EQ(m_trace.lines, (std::vector<std::string>{"Will act on first key exchange method packet",
                                                       "Will ignore first key exchange method packet",
                                                       "Will act on first key exchange method packet"}));
}

TEST_F(TransportFixture, KexInitRoundTripsThroughTheWire)
{
    m_transport.AddKexHandler(m_dh);
    SSH::KexInitPacket sent = m_transport.BuildOwnKexInit();
    sent.firstKexPacketFollows = true;
    sent.languagesServerToClient = "en";
    CryptoPP::ByteQueue wire;
    sent.Encode(wire);
    const std::string bytes = Drain(wire);
    // 20 is the message number of KEXINIT. The packet ends with the guess flag, 01, and a reserved
    // 32-bit zero, hence the five bytes compared below.
    EXPECT_EQ(bytes[0], 20);
    EXPECT_EQ(BytesToHex(bytes.substr(bytes.size() - 5)), "0100000000");
    CryptoPP::ByteQueue in = QueueOf(bytes);
    SSH::KexInitPacket received;
    received.Decode(in);
    EXPECT_EQ(received.cookie, sent.cookie);
    EXPECT_EQ(received.kexAlgorithms, sent.kexAlgorithms);
    EXPECT_EQ(received.compressionServerToClient, sent.compressionServerToClient);
    EXPECT_EQ(received.languagesServerToClient, "en");
    EXPECT_TRUE(received.firstKexPacketFollows);

    // One byte short cuts into the reserved field, which must still be refused although nothing
    // uses its value.
    CryptoPP::ByteQueue truncated = QueueOf(bytes.substr(0, bytes.size() - 1));
    EXPECT_THROW(received.Decode(truncated), SSH::CauseToDisconnect);
}

// A packet holds 4 length bytes, 1 padding-length byte, the payload and at least 4 bytes of
// padding, rounded up to the block size. With 8-byte blocks, payload 7 gives 16 exactly, and
// payload 8 gives 17, rounded to 24. The other way, the packet is rounded down and the largest
// padding, 11, assumed: 31 becomes 24, and 24 - 5 - 11 = 8.
TEST_F(TransportFixture, PacketSizesFollowTheBlockSize)
{
    struct Case {
        uint32_t packet;
        uint32_t payload;
    };
    for (const Case& c : {Case{0, 0}, Case{16, 0}, Case{23, 0}, Case{24, 8}, Case{31, 8}, Case{32, 16}, Case{39, 16}})
        EXPECT_EQ(m_transport.PayloadSizeForPacket(c.packet), c.payload) << c.packet;
    EXPECT_EQ(m_transport.PacketSizeForPayload(0), 16u);
    EXPECT_EQ(m_transport.PacketSizeForPayload(7), 16u);
    EXPECT_EQ(m_transport.PacketSizeForPayload(8), 24u);

    CryptoPP::SHA1 hash;
    const CryptoPP::SecByteBlock h(20);
    // Switches to 16-byte blocks, where the largest padding is 19: 48 - 5 - 19 = 24. Payload 23
    // fills 32 exactly, and 24 needs 33, rounded to 48. The key material's contents do not matter,
    // as nothing is encrypted.
    m_transport.m_outCipher->SetAlgorithm("aes128-cbc", hash, CryptoPP::Integer(5), h, h, 1, false);
    for (const Case& c : {Case{31, 0}, Case{32, 8}, Case{47, 8}, Case{48, 24}})
        EXPECT_EQ(m_transport.PayloadSizeForPacket(c.packet), c.payload) << c.packet;
    EXPECT_EQ(m_transport.PacketSizeForPayload(23), 32u);
    EXPECT_EQ(m_transport.PacketSizeForPayload(24), 48u);
}

} // namespace
