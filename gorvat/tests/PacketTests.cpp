// Screen packets: the decoder over split and joined input, error packets, the encoder's framing
// and the outgoing packets' bytes.
#include "gorvat/OutgoingPackets.h"
#include "gorvat/PacketDecoder.h"
#include "gorvat/PacketEncoder.h"
#include "gorvat/PacketFields.h"

#include "foundation/TextConversion.h"

#include <crypto++/mqueue.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CryptoPP::byte;
using Bytes = std::vector<byte>;
using namespace xol;

// The decoder's messages, each as its bytes.
std::vector<Bytes> Messages(XolPacketDecoder& decoder)
{
    std::vector<Bytes> messages;
    CryptoPP::BufferedTransformation& queue = *decoder.AttachedTransformation();
    while (queue.AnyMessages()) {
        // MaxRetrievable counts the current message only, so an empty packet gives an empty vector
        // rather than being skipped.
        Bytes message(size_t(queue.MaxRetrievable()));
        queue.Get(message.data(), message.size());
        messages.push_back(message);
        // The queue moves on only when the current message has been read to its end, which the Get
        // above ensures.
        queue.GetNextMessage();
    }
    return messages;
}

// Feeds the stream in chunks cut at the given offsets.
std::vector<Bytes> Decoded(const Bytes& stream, const std::vector<size_t>& cuts)
{
    XolPacketDecoder decoder;
    size_t at = 0;
    for (size_t cut : cuts) {
        // Cuts are offsets from the start of the stream, in ascending order, so each chunk runs
        // from the previous cut to this one. A result of 0 means that the decoder took the whole
        // chunk.
        EXPECT_EQ(decoder.Put2(stream.data() + at, cut - at, 0, true), 0u);
        at = cut;
    }
    decoder.Put2(stream.data() + at, stream.size() - at, 0, true);
    return Messages(decoder);
}

// The first three bytes are the body's length, low byte first: 5. The body is the type byte 1 and
// two 16-bit numbers, 0x0050 and 0x0019.
const Bytes kResize = {0x05, 0x00, 0x00, 0x01, 0x50, 0x00, 0x19, 0x00}; // resize to 80 x 25
const Bytes kUnknown = {0x03, 0x00, 0x00, 0x09, 0xAA, 0xBB};          // type 9
const Bytes kEmpty = {0x00, 0x00, 0x00};                              // body length 0

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct DecodeCase {
    const char* what;
    Bytes stream;
    std::vector<size_t> cuts;
    std::vector<Bytes> messages;
};

class PacketDecoderTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(PacketDecoderTable, Messages)
{
    EXPECT_EQ(Decoded(GetParam().stream, GetParam().cuts), GetParam().messages) << GetParam().what;
}

// The decoder's messages hold the type byte and the fields, without the three length bytes.
const Bytes kResizeBody(kResize.begin() + 3, kResize.end());
const Bytes kUnknownBody(kUnknown.begin() + 3, kUnknown.end());

// In "body split" the cuts 5 and 11 fall two bytes into the first body and, as each packet has 8
// bytes, just after the second packet's header. In "empty packet split" the cuts 3 and 4 isolate
// the first header byte of the packet after the empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketDecoderTable,
    testing::Values(
        // The header bytes in three chunks and the body in a fourth.
        DecodeCase{"header split", kResize, {1, 2, 3}, {kResizeBody}},
        // Two packets in one chunk come out as two messages, in order.
        DecodeCase{"two in one", Join({kResize, kUnknown}), {}, {kResizeBody, kUnknownBody}},
        // A body split inside: one message.
        DecodeCase{"body split", Join({kResize, kResize}), {5, 11}, {kResizeBody, kResizeBody}},
        // An empty packet takes no byte of the next one for its type.
        DecodeCase{"empty packet", Join({kEmpty, kResize}), {}, {Bytes{}, kResizeBody}},
        DecodeCase{"empty packet split", Join({kEmpty, kResize}), {3, 4}, {Bytes{}, kResizeBody}}));

TEST(PacketDecoder, EveryCutOfAStreamGivesTheSameMessages)
{
    // The stream has 8 + 3 + 6 + 8 = 25 bytes, so the cuts run from 1 to 24 and include every
    // packet boundary as well as every place inside a header or body.
    const Bytes stream = Join({kResize, kEmpty, kUnknown, kResize});
    const std::vector<Bytes> expected = {kResizeBody, Bytes{}, kUnknownBody, kResizeBody};
    for (size_t cut = 1; cut < stream.size(); ++cut)
        EXPECT_EQ(Decoded(stream, {cut}), expected) << "cut at " << cut;
}

// An error packet whose body after the type byte is `text`.
Bytes ErrorPacket(const Bytes& text)
{
    // The length covers the type byte too: a text of 6 bytes gives a body of 7.
    const size_t body = text.size() + 1;
    Bytes packet = {byte(body), byte(body >> 8), byte(body >> 16), 0x00};
    packet.insert(packet.end(), text.begin(), text.end());
    return packet;
}

std::u16string ErrorText(const Bytes& stream, size_t cut)
{
    XolPacketDecoder decoder;
    try {
        // The exception may come from either call, depending on where the cut falls, so both are
        // inside the try block.
        decoder.Put2(stream.data(), cut, 0, true);
        decoder.Put2(stream.data() + cut, stream.size() - cut, 0, true);
    } catch (const XolErrorPacket& error) {
        return std::u16string(ToWideString(TException::NarrowMessage(error)));
    }
    return u"(no error packet)";
}

TEST(PacketDecoder, ErrorPackets)
{
    struct Case {
        Bytes text;
        std::u16string message;
    };
    const std::u16string undecodable = u"Unable to decode error string: Unexpected end of packet";
    // Each text starts with a 16-bit count of bytes, not characters: 4 stands for the two UTF-16
    // units of "OK". A text that cannot be read still raises XolErrorPacket, with the decoding
    // failure as its message.
    const Case cases[] = {
        {{0x04, 0x00, 'O', 0, 'K', 0}, u"OK"},
        {{0x04, 0x00, 'O', 0, 'K', 0, 'x', 'y'}, u"OK"},      // bytes after the string are ignored
        {{0x00, 0x00}, u""},                                  // empty text
        {{0x03, 0x00, 'O', 0, 'K'}, undecodable},             // odd byte count
        {{0x08, 0x00, 'O', 0, 'K', 0}, undecodable},          // longer than the packet
        {{0x04}, undecodable},                                // no room for the byte count
    };
    for (const Case& c : cases) {
        const Bytes stream = Join({kResize, ErrorPacket(c.text)});
        // The resize packet takes 8 bytes, so the cuts fall inside its header, after the first
        // header byte of the error packet, and before the last byte of the stream.
        for (size_t cut : {size_t(1), size_t(9), stream.size() - 1})
            EXPECT_EQ(ErrorText(stream, cut), c.message) << "cut at " << cut;
    }
}

TEST(PacketDecoder, ConsumedCountBeyondTheInputIsRefused)
{
    // A queue that blocks once makes the decoder keep its place in the input.
    class BlockOnce : public CryptoPP::Bufferless<CryptoPP::Sink> {
    public:
        // A nonzero result tells the caller that the output blocked and the same input must be
        // offered again. The exchange makes this happen on the first call only; later calls take
        // everything.
        size_t Put2(const byte*, size_t length, int, bool) override { return std::exchange(m_block, false) ? length : 0; }

    private:
        bool m_block = true;
    };
    XolPacketDecoder decoder(new BlockOnce);
    const Bytes stream = Join({kResize, kResize});
    EXPECT_NE(decoder.Put2(stream.data(), stream.size(), 0, true), 0u);
    // After a blocked call the decoder expects the same input again and continues from its kept
    // place. Two bytes are fewer than the three header bytes it had already consumed, so the call
    // is refused.
    EXPECT_THROW(decoder.Put2(stream.data(), 2, 0, true), CryptoPP::InvalidArgument);
}

TEST(PacketFields, ReadersRaiseOnShortInputAndTakeNothing)
{
    CryptoPP::ByteQueue queue;
    const byte three[] = {1, 2, 3};
    queue.Put(three, 3);
    DWORD word32 = 0;
    // Four bytes are wanted and three are there. The failed read must leave all three, because the
    // next read starts from the first of them.
    EXPECT_THROW(XolReadWord32(queue, word32), XolDecodeError);
    EXPECT_EQ(queue.CurrentSize(), 3u);
    WORD word16 = 0;
    EXPECT_EQ(XolReadWord16(queue, word16), 2u);
    EXPECT_EQ(word16, 0x0201);
    CHAR_INFO cell{};
    // One byte is left after the 16-bit read. The failed cell read leaves it in place, so the
    // first XolReadByte below succeeds and the second raises.
    EXPECT_THROW(XolReadCell(queue, cell), XolDecodeError);
    try {
        BYTE b;
        XolReadByte(queue, b);
        XolReadByte(queue, b);
        ADD_FAILURE() << "reading past the end threw nothing";
    } catch (const XolDecodeError& error) {
        EXPECT_STREQ(error.what(), "Unexpected end of packet");
    }
}

Bytes Sent(const std::function<void(CryptoPP::BufferedTransformation&)>& send)
{
    Bytes out;
    // The sink writes into `out` by reference. As the encoder holds everything back until the
    // message ends, `send` has to end its message itself or the result stays empty.
    XolPacketEncoder encoder(false, new CryptoPP::VectorSink(out));
    send(encoder);
    return out;
}

TEST(OutgoingPackets, Bytes)
{
    KEY_EVENT_RECORD key{};
    key.bKeyDown = TRUE;
    key.wRepeatCount = 0x101; // only the low 8 bits are sent
    key.wVirtualKeyCode = 0x41;
    key.uChar.UnicodeChar = u'a';
    // The body is 11 bytes: type, down flag and repeat count of one byte each, key code and
    // character of two, and the control key state of four. The repeat count 0x101 is sent as 0x01.
    EXPECT_EQ(Sent([&](auto& e) { SendKey(e, key); }),
              (Bytes{11, 0, 0, 0x80, 0x01, 0x01, 0x41, 0x00, 0x61, 0x00, 0x00, 0x00, 0x00, 0x00}));
    key.bKeyDown = FALSE;
    // The flags are 0x0008 and 0x0100, together 0x00000108, sent low byte first as 08 01 00 00.
    key.dwControlKeyState = LEFT_CTRL_PRESSED | ENHANCED_KEY;
    EXPECT_EQ(Sent([&](auto& e) { SendKey(e, key); }),
              (Bytes{11, 0, 0, 0x80, 0x00, 0x01, 0x41, 0x00, 0x61, 0x00, 0x08, 0x01, 0x00, 0x00}));
    EXPECT_EQ(Sent([](auto& e) { SendBufferSize(e, COORD{100, 30}); }), (Bytes{5, 0, 0, 0x81, 100, 0, 30, 0}));
    // The four bytes of the first number all differ, so a wrong byte order would show.
    EXPECT_EQ(Sent([](auto& e) { SendWindowSize(e, 0x01020304, 79, 24); }),
              (Bytes{9, 0, 0, 0x82, 4, 3, 2, 1, 79, 0, 24, 0}));
    EXPECT_EQ(Sent([](auto& e) { SendControl(e, 1); }), (Bytes{2, 0, 0, 0x83, 1}));
}

TEST(PacketEncoder, NothingIsWrittenBeforeTheMessageEndAndTheLengthIsLittleEndian)
{
    Bytes out;
    XolPacketEncoder encoder(false, new CryptoPP::VectorSink(out));
    // A body of 0x10203 bytes (66051) needs all three length bytes and gives each a different
    // value, so a swapped or dropped byte would be noticed.
    const Bytes body(0x10203, 0x5A);
    encoder.Put(body.data(), body.size());
    // The length goes before the body and is known only at the message end, so the encoder has to
    // keep the whole body until then.
    EXPECT_TRUE(out.empty());
    encoder.MessageEnd();
    ASSERT_EQ(out.size(), body.size() + 3);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), (Bytes{0x03, 0x02, 0x01}));
}

} // namespace
