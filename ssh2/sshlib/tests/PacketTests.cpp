// The packet encoder into the packet decoder over every cipher and MAC, and the decoder refusing
// what breaks the limits.
#include "ssh2/sshlib/PacketDecoder.h"
#include "ssh2/sshlib/PacketEncoder.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/VersionExchange.h"
#include "ssh2/sshlib/Wire.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

using namespace SshTest;

namespace {

// Encodes payloads with one transport, decodes the bytes with another and compares the messages,
// or the disconnect that damaged bytes cause. PacketLink holds both ends: the encoder writes to
// m_wire, Encode drains it, and Feed gives the bytes to the decoder, which passes messages to
// m_recorder. UseAlgorithms keys the ends alike. Cipher, compression and sequence state run on
// from packet to packet, so encoded bytes must be fed in the order they were made. Limits are
// tested with packets from PlainPacket, whose lengths need not fit the body.
const char* const kCiphers[] = {"none",         "aes256-cbc",  "aes128-cbc",     "blowfish-cbc", "3des-cbc",
                                "twofish-cbc",  "twofish256-cbc", "twofish128-cbc", "arcfour",   "cast128-cbc"};
const char* const kMacs[] = {"none", "hmac-sha1", "hmac-sha1-96", "hmac-md5", "hmac-md5-96"};

// A sending transport with its encoder and a receiving transport with its decoder, keyed alike.
class PacketLink : public testing::Test {
protected:
    PacketLink()
        : m_sender(m_rng, nullptr, 26214400, 10000, -1),
          m_receiver(m_rng, nullptr, 26214400, 10000, -1),
          m_wire(new CryptoPP::ByteQueue),
          m_encoder(m_sender, m_wire),
          m_recorder(new MessageRecorder),
          m_decoder(m_receiver, m_recorder)
    {
        // State 1 is the packet phase; at 0 a transport still deals in identification lines, as
        // the tests that set it back to 0 need.
        m_sender.m_sendState = 1;
        m_receiver.m_receiveState = 1;
    }

    void UseAlgorithms(const std::string& cipher, const std::string& mac, const std::string& compression,
                       const CryptoPP::Integer& secret = CryptoPP::Integer(0x1234567))
    {
        const int direction = SSH::DirectionClientToServer;
        // The last flag runs opposite ways: the sender's cipher takes false but its MAC and
        // compressor take true, and the receiver's are the reverse. Secret, hash and direction
        // must be the same at both ends, or the keys differ.
        m_sender.m_outCipher->SetAlgorithm(cipher, m_hash, secret, m_h, m_h, direction, false);
        m_sender.m_outMac->SetAlgorithm(mac, m_hash, secret, m_h, m_h, direction, true, {});
        m_sender.m_outCompressor->SetAlgorithm(compression, true);
        m_receiver.m_inCipher->SetAlgorithm(cipher, m_hash, secret, m_h, m_h, direction, true);
        m_receiver.m_inMac->SetAlgorithm(mac, m_hash, secret, m_h, m_h, direction, false, {});
        m_receiver.m_inCompressor->SetAlgorithm(compression, false);
    }

    // The payload's first `split` bytes in one put, the rest in the put that ends the message
    // (the way a channel sends its data).
    std::string Encode(const std::string& payload, size_t split = std::string::npos)
    {
        const auto* bytes = reinterpret_cast<const CryptoPP::byte*>(payload.data());
        // npos becomes the whole payload, and a split past the end is cut: 9 on a one-byte payload
        // puts 1 byte, then none with the message end.
        split = std::min(split, payload.size());
        m_encoder.Put(bytes, split);
        m_encoder.Put2(bytes + split, payload.size() - split, -1, true);
        return Drain(*m_wire);
    }

    void Feed(const std::string& bytes)
    {
        m_decoder.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    }

    // The disconnect the bytes cause, as "reason: description"; "none" when they are accepted.
    std::string Refusal(const std::string& bytes)
    {
        try {
            Feed(bytes);
        } catch (const SSH::CauseToDisconnect& e) {
            return std::to_string(e.ReasonCode()) + ": " + e.Description();
        }
        return "none";
    }

    // A packet in the clear: length, padding length, payload, padding.
    static std::string PlainPacket(uint32_t packetLength, uint8_t paddingLength, const std::string& body)
    {
        CryptoPP::ByteQueue queue;
        // Both lengths are written as given, so a test can state ones that contradict the body. A
        // true packet without payload has length 12, padding length 11 and eleven bytes of
        // padding: 4 + 12 = 16 bytes.
        SSH::WriteUint32(queue, packetLength);
        SSH::WriteByte(queue, paddingLength);
        SSH::WriteRaw(queue, reinterpret_cast<const CryptoPP::byte*>(body.data()), body.size());
        return Drain(queue);
    }

    const std::vector<std::string>& Received() const { return m_recorder->messages; }

    // Declaration order matters from here on: the transports take m_rng, the encoder takes
    // m_sender and m_wire, the decoder takes m_receiver and m_recorder, and members are
    // initialised in the order declared.
    CryptoPP::AutoSeededRandomPool m_rng;
    CryptoPP::SHA1 m_hash;
    CryptoPP::SecByteBlock m_h{reinterpret_cast<const CryptoPP::byte*>("0123456789abcdefghij"), 20};
    SSH::Transport m_sender;
    SSH::Transport m_receiver;
    CryptoPP::ByteQueue* m_wire;
    SSH::PacketEncoder m_encoder;
    MessageRecorder* m_recorder;
    SSH::PacketDecoder m_decoder;
};

const std::vector<std::string> kPayloads = {"", std::string(1, '\x02'), std::string(1000, 'p'),
                                            std::string(35000, '\xA5'), "\x5e\x00\x00\x00\x01 last"};

class RoundTrip : public PacketLink,
                  public testing::WithParamInterface<std::tuple<const char*, const char*, const char*>> {};

TEST_P(RoundTrip, EveryPayloadArrivesIntact)
{
    const auto [cipher, mac, compression] = GetParam();
    UseAlgorithms(cipher, mac, compression);
    const unsigned int macLength = m_sender.m_outMac->MacLength();
    // Bytes put before the one that ends the message: all of them; none; some.
    const size_t kSplits[] = {std::string::npos, 0, 9};
    // The packets go in as one input, 15 of them from five payloads and three splits, so the
    // decoder has to find each boundary itself.
    std::string wire;
    std::vector<std::string> sent;
    for (const std::string& payload : kPayloads)
        for (size_t split : kSplits) {
            const std::string packet = Encode(payload, split);
            // Only without compression does the payload's length fix the packet's size.
            if (std::string(compression) == "none") {
                EXPECT_EQ(packet.size(), m_sender.PacketSizeForPayload(payload.size()) + macLength);
            }
            wire += packet;
            sent.push_back(payload);
        }
    Feed(wire);
    EXPECT_EQ(Received(), sent);
    EXPECT_EQ(m_sender.m_outSequence, sent.size());
    EXPECT_EQ(m_receiver.m_inSequence, sent.size());
}

INSTANTIATE_TEST_SUITE_P(AllPairs, RoundTrip,
                         testing::Combine(testing::ValuesIn(kCiphers), testing::ValuesIn(kMacs),
                                          testing::Values("none", "zlib")),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" +
                                                std::get<1>(info.param) + "_" + std::get<2>(info.param);
                             // Google Test allows only letters, digits and underscores here:
                             // aes256-cbc, hmac-sha1-96 and zlib give
                             // aes256_cbc_hmac_sha1_96_zlib.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Counts the puts that carry bytes and keeps the bytes.
class PutCounter : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    size_t Put2(const CryptoPP::byte* data, size_t length, int, bool) override
    {
        puts += length != 0;
        bytes += length;
        wire.append(reinterpret_cast<const char*>(data), length);
        return 0;
    }
    size_t puts = 0;
    size_t bytes = 0;
    std::string wire;
};

TEST_F(PacketLink, EachPacketReachesTheOutputInOnePutWithItsMac)
{
    UseAlgorithms("aes128-cbc", "hmac-sha1", "none");
    auto* counter = new PutCounter;
    // A second encoder on m_sender; the fixture's own is left alone, so the two do not mix packets
    // in one sequence.
    SSH::PacketEncoder encoder(m_sender, counter);
    size_t packets = 0;
    size_t bytes = 0;
    for (const std::string& payload : kPayloads) {
        for (char c : payload) // in as many pieces as it has bytes
            encoder.Put(reinterpret_cast<const CryptoPP::byte*>(&c), 1);
        encoder.MessageEnd();
        bytes += m_sender.PacketSizeForPayload(static_cast<uint32_t>(payload.size())) + 20;
        EXPECT_EQ(counter->puts, ++packets);
        EXPECT_EQ(counter->bytes, bytes);
    }
}

// A packet encrypted ahead (on this thread here) replaces the encoder's next packet when that has
// its payload, and the stream goes on from it; one overtaken by another packet, or offered after
// one, is dropped.
class EncryptedAhead : public PacketLink, public testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    std::unique_ptr<SSH::PacketAhead> Ahead(const std::string& payload)
    {
        std::unique_ptr<SSH::PacketAhead> packet = m_encoder.PrepareAhead([&] { return payload; });
        EXPECT_NE(packet, nullptr);
        packet->Encrypt();
        return packet;
    }
    static std::string Bytes(const SSH::PacketAhead& packet)
    {
        return std::string(packet.Bytes().begin(), packet.Bytes().end());
    }
};

TEST_P(EncryptedAhead, LeavesAsTheNextPacketOnly)
{
    UseAlgorithms(GetParam().first, GetParam().second, "none");
    const std::string big(35000, '\x5e');
    // A packet goes first so that the one encrypted ahead starts from a running cipher chain and
    // sequence number, not from the initial ones.
    std::string wire = Encode("first");

    std::unique_ptr<SSH::PacketAhead> used = Ahead(big);
    const std::string usedBytes = Bytes(*used);
    m_encoder.OfferAhead(std::move(used));
    const std::string sent = Encode(big);
    EXPECT_EQ(sent, usedBytes) << "the wire carries the packet encrypted ahead";
    wire += sent;

    std::unique_ptr<SSH::PacketAhead> overtaken = Ahead(big);
    const std::string overtakenBytes = Bytes(*overtaken);
    m_encoder.OfferAhead(std::move(overtaken));
    wire += Encode("other");
    const std::string after = Encode(big);
    // In CBC mode a packet's first block is chained to the last ciphertext block before it, and a
    // MAC covers the sequence number, so bytes made for the old position would not decode after
    // the other packet.
    EXPECT_NE(after, overtakenBytes) << "another packet came first";
    wire += after;

    std::unique_ptr<SSH::PacketAhead> late = Ahead(big);
    const std::string lateBytes = Bytes(*late);
    wire += Encode("between");
    m_encoder.OfferAhead(std::move(late));
    const std::string afterLate = Encode(big);
    EXPECT_NE(afterLate, lateBytes) << "offered after a packet was made";
    wire += afterLate + Encode("last");

    // Decoding the whole stream shows that a dropped packet left neither the chain nor the
    // sequence number moved.
    Feed(wire);
    EXPECT_EQ(Received(), (std::vector<std::string>{"first", big, "other", big, "between", big, "last"}));
}

INSTANTIATE_TEST_SUITE_P(TripleDes, EncryptedAhead,
                         testing::Values(std::pair{"3des-cbc", "hmac-sha1"}, std::pair{"3des-cbc", "hmac-sha1-96"},
                                         std::pair{"3des-cbc", "hmac-md5"}, std::pair{"3des-cbc", "none"}));

TEST_F(PacketLink, NothingIsEncryptedAheadWithOtherCiphersOrCompression)
{
    bool made = false;
    const auto payload = [&] {
        made = true;
        return std::string("payload");
    };
    for (const char* cipher : {"none", "aes128-cbc", "blowfish-cbc"}) {
        UseAlgorithms(cipher, "hmac-sha1", "none");
        EXPECT_EQ(m_encoder.PrepareAhead(payload), nullptr) << cipher;
    }
    UseAlgorithms("3des-cbc", "hmac-sha1", "zlib");
    EXPECT_EQ(m_encoder.PrepareAhead(payload), nullptr);
    EXPECT_FALSE(made) << "the payload is made only for a packet encrypted ahead";
}

TEST_F(PacketLink, HeldPacketsLeaveInOnePutWhenReleased)
{
    UseAlgorithms("aes128-cbc", "hmac-sha1", "none");
    auto* counter = new PutCounter;
    SSH::PacketEncoder encoder(m_sender, counter);
    const auto send = [&](const std::string& payload) {
        encoder.Put2(reinterpret_cast<const CryptoPP::byte*>(payload.data()), payload.size(), -1, true);
    };
    size_t held = 0;
    encoder.HoldPackets();
    for (const std::string& payload : kPayloads) {
        send(payload);
        held += m_sender.PacketSizeForPayload(static_cast<uint32_t>(payload.size())) + 20;
    }
    // Its one byte must survive the release, and come out as a packet of its own at MessageEnd.
    encoder.Put(reinterpret_cast<const CryptoPP::byte*>("\x5e"), 1); // a message begun, not ended
    encoder.Flush(false);
    EXPECT_EQ(counter->puts, 0u) << "a flush does not put out held packets";
    EXPECT_EQ(encoder.HeldSize(), held);
    encoder.ReleasePackets();
    EXPECT_EQ(counter->puts, 1u);
    EXPECT_EQ(counter->bytes, held) << "the message begun stays in the encoder";
    encoder.MessageEnd();
    EXPECT_EQ(counter->puts, 2u) << "released, a packet goes out when it is finished";

    // A hold ended without release: the held packet leaves with the next one, in one put.
    encoder.HoldPackets();
    send("held");
    // EndHold puts nothing out by itself; the count stays at 2 until the next packet takes the
    // held one along.
    encoder.EndHold();
    EXPECT_EQ(counter->puts, 2u);
    send("next");
    EXPECT_EQ(counter->puts, 3u);
    // ... or with the next flush.
    encoder.HoldPackets();
    send("flushed");
    encoder.EndHold();
    encoder.Flush(false);
    EXPECT_EQ(counter->puts, 4u);
    EXPECT_EQ(encoder.HeldSize(), 0u);

    Feed(counter->wire);
    std::vector<std::string> expected = kPayloads;
    expected.insert(expected.end(), {"\x5e", "held", "next", "flushed"});
    EXPECT_EQ(Received(), expected);
}

TEST_F(PacketLink, OneByteAtATimeDecodesTheSame)
{
    UseAlgorithms("aes128-cbc", "hmac-sha1-96", "zlib");
    std::string wire;
    for (const std::string& payload : kPayloads)
        wire += Encode(payload);
    // Each put stops the decoder somewhere new: inside the length, a cipher block, the padding or
    // the 12-byte MAC.
    for (char c : wire)
        Feed(std::string(1, c));
    EXPECT_EQ(Received(), kPayloads);
}

TEST_F(PacketLink, PaddingFillsToTheBlockSizeWithFourToBlockPlusThree)
{
    struct Case {
        size_t payload;
        uint32_t packetLength;
        uint8_t padding;
    };
    // 4 length bytes, 1 padding length byte, payload and padding must fill blocks of 8, with at
    // least 4 of padding. A payload of 7 makes 12, and 4 more reach 16. A payload of 8 makes 13,
    // and 3 would be too few, so 11 reach 24; the length field leaves out its own 4 bytes and says
    // 20.
    for (const Case& c : {Case{0, 12, 11}, Case{7, 12, 4}, Case{8, 20, 11}, Case{15, 20, 4}}) {
        const std::string packet = Encode(std::string(c.payload, 'x'));
        ASSERT_GE(packet.size(), 5u);
        EXPECT_EQ(BytesToHex(packet.substr(0, 5)), BytesToHex(PlainPacket(c.packetLength, c.padding, ""))) << c.payload;
        EXPECT_EQ(packet.size(), c.packetLength + 4);
    }
    UseAlgorithms("aes256-cbc", "none", "none");
    // Blocks of 16 now: a payload of 23 fits with 4 bytes of padding in 32, while 24 needs 19 and
    // takes 48. The header is encrypted, so only the size is compared.
    for (const Case& c : {Case{0, 12, 11}, Case{7, 12, 4}, Case{23, 28, 4}, Case{24, 44, 19}})
        EXPECT_EQ(Encode(std::string(c.payload, 'x')).size(), c.packetLength + 4) << c.payload;
}

TEST_F(PacketLink, VersionLineGoesOutUnframedAndFlushed)
{
    m_sender.m_sendState = 0;
    SSH::SendVersionLine(m_sender, m_encoder, SSH::VersionInfo("dravo 1.0", false));
    EXPECT_EQ(Drain(*m_wire), "SSH-2.0-1.73 sshlib: dravo 1.0\r\n");
    EXPECT_EQ(m_sender.m_sendState, 1);
    EXPECT_EQ(m_sender.m_ownVersion.comments, "sshlib: dravo 1.0");
    EXPECT_EQ(m_sender.m_outSequence, 0u);
}

TEST_F(PacketLink, SequenceNumbersWrapAroundInBothDirections)
{
    UseAlgorithms("blowfish-cbc", "hmac-md5", "none");
    // The first packet is sent as number 0xFFFFFFFF and the second as 0, which leaves both
    // counters at 1. The MAC covers the number, so ends that wrapped differently would fail on the
    // second.
    m_sender.m_outSequence = 0xFFFFFFFF;
    m_receiver.m_inSequence = 0xFFFFFFFF;
    const std::string first = Encode("a");
    Feed(first + Encode("b"));
    EXPECT_EQ(Received(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m_sender.m_outSequence, 1u);
    EXPECT_EQ(m_receiver.m_inSequence, 1u);
}

TEST_F(PacketLink, NonBlockingInputIsRefused)
{
    try {
        m_encoder.Put2(nullptr, 0, 0, false);
        FAIL();
    } catch (const CryptoPP::NotImplemented& e) {
        EXPECT_STREQ(e.what(), "PacketEncoder: Nonblocking input is not implemented by this object.");
    }
    EXPECT_THROW(m_decoder.Put2(nullptr, 0, 0, false), CryptoPP::NotImplemented);
}

TEST_F(PacketLink, NewKeysApplyFromTheNextPacketInTheSameInput)
{
    const std::string first = Encode("\x15");
    // This rekeys both ends, so the receiver is put back to none below, to match the first packet.
    UseAlgorithms("twofish-cbc", "hmac-sha1", "zlib", CryptoPP::Integer(99));
    const std::string second = Encode("after new keys");
    // Only the sender is rekeyed so far: the receiver switches once it has seen NEWKEYS.
    m_receiver.m_inCipher->SetAlgorithm("none", m_hash, 0, m_h, m_h, 1, true);
    m_receiver.m_inMac->SetAlgorithm("none", m_hash, 0, m_h, m_h, 1, false, {});
    m_receiver.m_inCompressor->SetAlgorithm("none", false);
    // The recorder calls this while the decoder is still inside Put, so the keys change before the
    // rest of the same input is decrypted. A decoder that decrypted past the current packet would
    // turn the second one into noise.
    m_recorder->receiver = [&](const std::string& message) {
        if (message == "\x15") {
            m_receiver.m_inCipher->SetAlgorithm("twofish-cbc", m_hash, 99, m_h, m_h, 1, true);
            m_receiver.m_inMac->SetAlgorithm("hmac-sha1", m_hash, 99, m_h, m_h, 1, false, {});
            m_receiver.m_inCompressor->SetAlgorithm("zlib", false);
        }
    };
    Feed(first + second);
    EXPECT_EQ(Received(), (std::vector<std::string>{"\x15", "after new keys"}));
}

TEST_F(PacketLink, IdentificationLinesThenPacketsInOneInput)
{
    m_receiver.m_receiveState = 0;
    m_recorder->receiver = [&](const std::string& message) {
        CryptoPP::ByteQueue queue = QueueOf(message);
        // The decoder marks an identification line with a leading 0xFF; the packet that follows
        // comes without it and must not be parsed as a line.
        if (message[0] == '\xFF')
            SSH::ReceiveVersionLine(m_receiver, queue);
    };
    // SSH-1.5 inside a line is not at its start, so the banner is passed over. The second line
    // sets m_receiveState to 1 during its delivery, and the rest of the input is then read as
    // packets.
    Feed("Banner mentioning SSH-1.5 in passing\r\nSSH-2.0-Server_1.0 words\r\n" + Encode("payload"));
    ASSERT_EQ(Received().size(), 3u);
    // The literal is split because a hex escape takes as many hex digits as follow: the B and a of
    // Banner would join it.
    EXPECT_EQ(Received()[0], "\xFF" "Banner mentioning SSH-1.5 in passing\r\n");
    EXPECT_EQ(Received()[1], "\xFF" "SSH-2.0-Server_1.0 words\r\n");
    EXPECT_EQ(Received()[2], "payload");
    EXPECT_EQ(m_receiver.m_serverVersion.softwareVersion, "Server_1.0");
    EXPECT_EQ(m_receiver.m_receiveState, 1);
}

TEST_F(PacketLink, IdentificationPhaseLimits)
{
    m_receiver.m_receiveState = 0;
    Feed(std::string(254, 'x') + "\n");
    EXPECT_EQ(Received().size(), 1u) << "255 bytes with the LF are allowed";
    // 254 bytes could still become an allowed line if the LF comes next; one more byte could not.
    Feed(std::string(254, 'y'));
    EXPECT_EQ(Received().size(), 1u) << "waits for the rest of the line";
    EXPECT_EQ(Refusal("y"), "2: version info line too long") << "255 bytes without LF fail at once";
}

TEST_F(PacketLink, LongLineIsRefusedWithoutWaitingForItsEnd)
{
    m_receiver.m_receiveState = 0;
    EXPECT_EQ(Refusal(std::string(300, 'x') + "\n"), "2: version info line too long");
}

TEST_F(PacketLink, TooManyLinesBeforeTheIdentificationAreRefused)
{
    m_receiver.m_receiveState = 0;
    std::string lines;
    // No receiver is set, so the state stays 0 and the lines are only counted.
    for (uint32_t i = 0; i < SSH::MaxVersionPhaseLines; ++i)
        lines += "junk\r\n";
    EXPECT_EQ(Refusal(lines), "none");
    EXPECT_EQ(Received().size(), SSH::MaxVersionPhaseLines);
    EXPECT_EQ(Refusal("one more\r\n"), "2: too many lines before version info");
}

TEST_F(PacketLink, MalformedIdentificationIsRefused)
{
    m_receiver.m_receiveState = 0;
    m_recorder->receiver = [&](const std::string& message) {
        CryptoPP::ByteQueue queue = QueueOf(message);
        // The exception goes from here out through the decoder to Refusal, and the state is not
        // advanced.
        SSH::ReceiveVersionLine(m_receiver, queue);
    };
    EXPECT_EQ(Refusal("SSH-1.5-old\r\n"), "2: protocol version not supported");
    EXPECT_EQ(m_receiver.m_receiveState, 0);
}

TEST_F(PacketLink, PacketLengthLimits)
{
    struct Case {
        uint32_t packetLength;
        const char* refusal;
    };
    // The length plus its own 4 bytes must be a multiple of 8: 131068 + 4 = 131072 passes, 131072
    // + 4 does not, nor do 13 + 4 and 0 + 4. 131073 is over the limit, and so is 0xFFFFFFFF,
    // though adding 4 in 32 bits would wrap it to 3.
    const Case cases[] = {
        {131068, "none"},
        {131072, "2: packet size not a multiple of cipher block size"},
        {131073, "2: packet length too large (131073), may be decryption problem"},
        {0xFFFFFFFF, "2: packet length too large (4294967295), may be decryption problem"},
        {13, "2: packet size not a multiple of cipher block size"},
        {0, "2: packet size not a multiple of cipher block size"},
    };
    for (const Case& c : cases) {
        SSH::Transport receiver(m_rng, nullptr, 1, 1, -1);
        receiver.m_receiveState = 1;
        SSH::PacketDecoder decoder(receiver, new MessageRecorder);
        // 8 bytes, one whole block, are enough for the length to be judged; the accepted case just
        // waits for more.
        const std::string head = PlainPacket(c.packetLength, 4, "abc");
        std::string refusal = "none";
        try {
            decoder.Put(reinterpret_cast<const CryptoPP::byte*>(head.data()), head.size());
        } catch (const SSH::CauseToDisconnect& e) {
            refusal = std::to_string(e.ReasonCode()) + ": " + e.Description();
        }
        EXPECT_EQ(refusal, c.refusal) << c.packetLength;
    }
}

TEST_F(PacketLink, BadPaddingIsRefusedBeforeTheMac)
{
    UseAlgorithms("none", "hmac-sha1", "none");
    const std::string wrongMac(20, '\0');
    // The MAC is wrong as well, so reason 2 instead of 5 shows that the padding is judged first.
    EXPECT_EQ(Refusal(PlainPacket(12, 3, std::string(11, 'p')) + wrongMac), "2: padding too short");
}

TEST_F(PacketLink, PaddingLongerThanThePacketIsRefused)
{
    // 12 - 1 - 12 gives a payload length of -1, which must not wrap to a huge unsigned one.
    EXPECT_EQ(Refusal(PlainPacket(12, 12, std::string(11, 'p'))), "2: negative payload length");
}

TEST_F(PacketLink, ChangedMacOrPacketIsRefused)
{
    UseAlgorithms("aes128-cbc", "hmac-md5-96", "none");
    std::string packet = Encode("payload");
    // The last byte on the wire belongs to the MAC, so the packet itself decrypts intact.
    packet.back() ^= 1;
    EXPECT_EQ(Refusal(packet), "5: MAC check failed");
    EXPECT_TRUE(Received().empty());
}

TEST_F(PacketLink, ChangedCiphertextFailsTheMac)
{
    UseAlgorithms("arcfour", "hmac-sha1", "none");
    std::string packet = Encode("payload");
    // A stream cipher passes a flipped bit straight to the plaintext: offset 6 is the second
    // payload byte, and a becomes A. Lengths stay valid, which leaves only the MAC to notice.
    packet[6] ^= 0x20;
    EXPECT_EQ(Refusal(packet), "5: MAC check failed");
}

TEST_F(PacketLink, EmptyPayloadIsAnEmptyMessage)
{
    EXPECT_EQ(Refusal(PlainPacket(12, 11, std::string(11, 'p'))), "none");
    EXPECT_EQ(Received(), std::vector<std::string>{""});
}

TEST_F(PacketLink, CompressionBombIsRefused)
{
    UseAlgorithms("none", "none", "zlib");
    const std::string bomb(SSH::MaxPayloadLength * 4, '\0');
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
    std::string compressed(deflateBound(&stream, bomb.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bomb.data()));
    stream.avail_in = static_cast<uInt>(bomb.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    // A sync flush writes out what was taken in but leaves the stream open, so Z_OK is expected
    // rather than Z_STREAM_END.
    ASSERT_EQ(deflate(&stream, Z_SYNC_FLUSH), Z_OK);
    compressed.resize(compressed.size() - stream.avail_out);
    deflateEnd(&stream);
    ASSERT_LT(compressed.size(), 4096u);

    // The bytes are deflated already: the sender passes them on as they are, and the receiver
    // still inflates.
    m_sender.m_outCompressor->SetAlgorithm("none", true);
    EXPECT_EQ(Refusal(Encode(compressed)), "6: decompressed payload too large");
}

TEST_F(PacketLink, CorruptCompressedPayloadIsACompressionError)
{
    UseAlgorithms("none", "none", "zlib");
    m_sender.m_outCompressor->SetAlgorithm("none", true);
    // 78 9c is a valid zlib header; the FF after it names deflate block type 3, which is reserved,
    // so inflating fails.
    EXPECT_EQ(Refusal(Encode("\x78\x9c\xff\xff\xff\xff\xff\xff")), "6: decompression failed");
}

TEST_F(PacketLink, PayloadAtTheLimitIsDelivered)
{
    UseAlgorithms("none", "none", "zlib");
    // Exactly the limit, which the decompressed size may reach but not pass.
    const std::string payload(SSH::MaxPayloadLength, 'q');
    Feed(Encode(payload));
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0], payload);
}

} // namespace
