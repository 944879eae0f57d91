// The link framing: golden frames, frames split at every byte, the name-length limit and a
// writer resumed after its sink blocked.
#include "wembic/DeMultiplexer.h"
#include "wembic/Multiplexer.h"
#include "wembic/tests/ChannelRecorder.h"

#include <crypto++/algparam.h>
#include <crypto++/channels.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CryptoPP::byte;
using Bytes = std::vector<byte>;

// Tests both ends of the link framing. The writer turns each put into a frame of a four-byte
// big-endian name length, the channel name, a four-byte data length, the data and an end flag, and
// the reader turns frames back into puts on named channels. A non-zero result from a put means it
// blocked, and the caller must repeat the call with the same data until it gets zero. Sinks that
// refuse input on purpose force such repeats, while a recorder writes what the reader delivers
// into a text log.
Bytes BytesOf(std::initializer_list<int> values) { return Bytes(values.begin(), values.end()); }

// Takes at most `budget` bytes, then reports itself blocked; the writer gives the same bytes again.
class StingySink : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    // Resumes behind the part already taken and returns how much is left. With four bytes and a
    // budget of 1 it takes one and returns 3; the repeated call skips that byte and returns 2, and
    // the fourth returns 0 and clears the skip. A repeat must not be shorter than m_skip, because
    // the subtraction is unsigned.
    size_t Put2(const byte* data, size_t length, int, bool) override
    {
        const size_t taken = std::min(length - m_skip, m_budget);
        received.insert(received.end(), data + m_skip, data + m_skip + taken);
        m_budget -= taken;
        m_skip += taken;
        if (m_skip < length)
            return length - m_skip;
        m_skip = 0;
        return 0;
    }
    // Replaces the budget instead of adding to it, so what an earlier call left unused is lost.
    void Allow(size_t budget) { m_budget = budget; }
    Bytes received;

private:
    // Starts at zero, so the first non-empty put blocks until Allow is called.
    size_t m_budget = 0;
    size_t m_skip = 0; // of the input last reported blocked, the part already taken
};

// Gives the frame for one unblocked put, which other tests use as the reference. The writer owns
// the VectorSink, which appends to `out`.
Bytes Written(const std::string& channel, const std::string& data, bool messageEnd)
{
    Bytes out;
    Multiplexer writer(new CryptoPP::VectorSink(out));
    writer.ChannelPut2(channel, reinterpret_cast<const byte*>(data.data()), data.size(), messageEnd, true);
    return out;
}

TEST(Multiplexer, GoldenFrames)
{
    EXPECT_EQ(Written("", "abc", false), BytesOf({0, 0, 0, 0, 0, 0, 0, 3, 0x61, 0x62, 0x63, 0x00}));
    // A message end needs no data: the frame has data length zero and the flag 0xFF.
    EXPECT_EQ(Written("x", "", true), BytesOf({0, 0, 0, 1, 0x78, 0, 0, 0, 0, 0xFF}));
    EXPECT_EQ(Written("ab", "z", true), BytesOf({0, 0, 0, 2, 0x61, 0x62, 0, 0, 0, 1, 0x7A, 0xFF}));
}

TEST(Multiplexer, PlainPutAndMessageEndGoToTheDefaultChannel)
{
    Bytes out;
    Multiplexer writer(new CryptoPP::VectorSink(out));
    writer.Put(reinterpret_cast<const byte*>("q"), 1);
    writer.MessageEnd();
    // MessageEnd cannot change the frame already written by Put, whose flag is 0x00, so it sends a
    // second, empty frame with 0xFF.
    EXPECT_EQ(out, BytesOf({0, 0, 0, 0, 0, 0, 0, 1, 0x71, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}));
}

TEST(Multiplexer, ResumesAfterEveryBlockedByte)
{
    auto* sink = new StingySink;
    Multiplexer writer(sink);
    const std::string data = "hello";
    const auto* bytes = reinterpret_cast<const byte*>(data.data());
    int calls = 0;
    // The frame is 4 + 2 + 4 + 5 + 1 = 16 bytes and each round allows one, so the writer is
    // stopped within every field. The limit of 100 ends the loop if the writer makes no progress.
    while (writer.ChannelPut2("ch", bytes, data.size(), 1, false) != 0) {
        sink->Allow(1);
        ASSERT_LT(++calls, 100);
    }
    EXPECT_GT(calls, 10);
    EXPECT_EQ(sink->received, Written("ch", data, true));
}

TEST(Multiplexer, MessageEndAskedOnlyOnTheResumedCallAddsAnEmptyEndFrame)
{
    auto* sink = new StingySink;
    Multiplexer writer(sink);
    const auto* bytes = reinterpret_cast<const byte*>("ab");
    // Both length fields and the data make 4 + 4 + 2 = 10 bytes.
    sink->Allow(10); // the end flag is held back
    ASSERT_NE(writer.ChannelPut2("", bytes, 2, 0, false), 0u);
    sink->Allow(100);
    // The pending flag was settled as 0x00 by the first call, so the message end now asked for
    // travels in a frame of its own.
    EXPECT_EQ(writer.ChannelPut2("", bytes, 2, 1, false), 0u);
    EXPECT_EQ(sink->received, BytesOf({0, 0, 0, 0, 0, 0, 0, 2, 0x61, 0x62, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}));
}

TEST(Multiplexer, MisuseAcrossABlockedCallIsRefused)
{
    struct Call {
        size_t allowance; // bytes the sink takes during the call
        size_t length;
        int messageEnd;
    };
    struct Case {
        std::vector<Call> calls; // all but the last are blocked; the last raises
        const char* text;
    };
    // A three-byte put on the default channel makes a 12-byte frame: 8 of lengths, 3 of data, 1
    // flag. An allowance of 9 therefore stops it after the first data byte, and 11 just before the
    // flag. In the first case the next 3 bytes are that flag and two bytes of the following frame.
    const Case cases[] = {
        // A second frame for data that grew is under way when the data shrinks below the first.
        {{{11, 3, 0}, {3, 4, 0}, {2, 2, 0}}, "Multiplexer: bytes already sent cannot be undone"},
        // The data shrinks while the frame's data is being sent.
        {{{9, 3, 0}, {0, 2, 0}}, "Multiplexer: bytes already being sent cannot be undone"},
        // The data grows after the frame was told to end the message.
        {{{9, 3, 1}, {2, 4, 1}}, "Multiplexer: data length cannot change after previously instructed to send the message end signal"},
        // The end flag is pending when the message end is withdrawn.
        {{{11, 3, 1}, {0, 3, 0}}, "Multiplexer: message end signal cannot be undone"},
        // The data grows after the end flag was sent.
        {{{11, 3, 1}, {1, 4, 1}}, "Multiplexer: data length cannot change after already having sent the message end signal"},
    };
    const byte data[] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        auto* sink = new StingySink;
        Multiplexer writer(sink);
        try {
            for (const Call& call : c.calls) {
                sink->Allow(call.allowance);
                // Holds for the blocked calls only; the last call of a case leaves through the
                // exception before the comparison is made.
                EXPECT_NE(writer.ChannelPut2("", data, call.length, call.messageEnd, false), 0u) << c.text;
            }
            ADD_FAILURE() << "no exception: " << c.text;
        } catch (const CryptoPP::InvalidArgument& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST(Multiplexer, FlushPropagationIsReducedByOne)
{
    Bytes out;
    Multiplexer writer(new CryptoPP::VectorSink(out));
    // A flush returns true when it blocked, so false means it completed.
    EXPECT_FALSE(writer.ChannelFlush("", true, 0, true));
    EXPECT_FALSE(writer.ChannelFlush("", true, -1, true));
    EXPECT_FALSE(writer.Flush(true));
}

// Frames for two channels, a message end on an empty frame and an empty frame without end.
const Bytes kStream = {
    0, 0, 0, 0, 0, 0, 0, 5, 'h', 'e', 'l', 'l', 'o', 0x00, // "" hello
    0, 0, 0, 2, 'c', 'r', 0, 0, 0, 2, 'o', 'k', 0x01,       // "cr" ok, message end (any non-zero)
    0, 0, 0, 0, 0, 0, 0, 0, 0x00,                           // empty, no end: nothing
    0, 0, 0, 0, 0, 0, 0, 0, 0xFF,                           // empty, end
};
// The recorder's notation: "[channel:data]" for data and "[channel|]" for a message end. The "cr"
// frame carries both and gives two entries, data first.
const char kExpected[] = "[:hello][cr:ok][cr|][|]";

// Feeds the stream in blocks of `blockSize`, which must not be zero or the loop would not advance;
// the last block may be shorter. EXPECT is used because ASSERT cannot return from a function with
// a result.
std::string Parsed(const Bytes& stream, size_t blockSize)
{
    std::string log;
    DeMultiplexer reader(new ChannelRecorder(log));
    for (size_t at = 0; at < stream.size(); at += blockSize)
        EXPECT_EQ(reader.Put2(stream.data() + at, std::min(blockSize, stream.size() - at), 0, true), 0u);
    return log;
}

TEST(DeMultiplexer, WholeStreamInOneBlock) { EXPECT_EQ(Parsed(kStream, kStream.size()), kExpected); }

TEST(DeMultiplexer, SplitAtEveryByte)
{
    EXPECT_EQ(Parsed(kStream, 1), kExpected);
    // The stream has 45 bytes, so this tries 44 cuts, each with a new reader and log so that no
    // state carries over.
    for (size_t split = 1; split < kStream.size(); ++split) {
        std::string log;
        DeMultiplexer reader(new ChannelRecorder(log));
        reader.Put2(kStream.data(), split, 0, true);
        reader.Put2(kStream.data() + split, kStream.size() - split, 0, true);
        EXPECT_EQ(log, kExpected) << "split at " << split;
    }
}

TEST(DeMultiplexer, BlockedAttachmentGetsTheSameBytesAgain)
{
    // Refuses every other call; what it takes goes to the recorder.
    class Alternating : public CryptoPP::Bufferless<CryptoPP::Sink> {
    public:
        explicit Alternating(std::string& log) : m_recorder(log) {}
        size_t Put2(const byte* data, size_t length, int messageEnd, bool blocking) override
        {
            return ChannelPut2(CryptoPP::DEFAULT_CHANNEL, data, length, messageEnd, blocking);
        }
        size_t ChannelPut2(const std::string& channel, const byte* data, size_t length, int messageEnd, bool blocking) override
        {
            // Flips the flag and tests the new value, so the first call is refused and the next
            // one is taken.
            if ((m_refuse = !m_refuse))
                return std::max<size_t>(length, 1);
            return m_recorder.ChannelPut2(channel, data, length, messageEnd, blocking);
        }

    private:
        ChannelRecorder m_recorder;
        bool m_refuse = false;
    };
    std::string log;
    DeMultiplexer reader(new Alternating(log));
    int calls = 1;
    // Passes the whole stream again each time; the reader must remember how far it got, or the log
    // would repeat entries. `calls` includes the first call, so a value above 1 shows that
    // blocking happened.
    while (reader.Put2(kStream.data(), kStream.size(), 0, false) != 0)
        ASSERT_LT(++calls, 20);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(log, kExpected);
}

TEST(DeMultiplexer, ChannelNameLengthAtAndOverTheLimit)
{
    for (std::uint32_t length : {1024u, 1025u}) {
        // The low two bytes of the big-endian length are enough here: 1024 gives 4, 0 and 1025
        // gives 4, 1.
        Bytes frame = {0, 0, byte(length >> 8), byte(length)};
        frame.insert(frame.end(), length, 'n');
        frame.insert(frame.end(), {0, 0, 0, 1, 'd', 0});
        std::string log;
        DeMultiplexer reader(new ChannelRecorder(log));
        if (length == 1024) {
            reader.Put2(frame.data(), frame.size(), 0, true);
            EXPECT_EQ(log, "[" + std::string(1024, 'n') + ":d]");
            // After a complete frame nothing is pending, so a hard flush is allowed.
            EXPECT_NO_THROW(reader.Flush(true));
        } else {
            try {
                reader.Put2(frame.data(), frame.size(), 0, true);
                ADD_FAILURE() << "name of 1025 bytes accepted";
            } catch (const CryptoPP::InvalidDataFormat& e) {
                EXPECT_STREQ(e.what(), "DeMultiplexer: channel name size too large");
            }
        }
    }
}

TEST(DeMultiplexer, LimitFromParameters)
{
    std::string log;
    DeMultiplexer reader(new ChannelRecorder(log));
    // Lowers the limit to 1, so the two-byte name "ab", far below the 1024 accepted above, is
    // refused.
    reader.IsolatedInitialize(CryptoPP::MakeParameters("MaxChannelNameSize", 1));
    const Bytes frame = {0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0};
    EXPECT_THROW(reader.Put2(frame.data(), frame.size(), 0, true), CryptoPP::InvalidDataFormat);
}

TEST(DeMultiplexer, HardFlushInsideAFrameFails)
{
    std::string log;
    DeMultiplexer reader(new ChannelRecorder(log));
    // Three bytes end inside the four-byte name length, leaving the reader with a partial field.
    reader.Put2(kStream.data(), 3, 0, true);
    try {
        reader.Flush(true);
        ADD_FAILURE() << "flushed in the middle of a frame";
    } catch (const CryptoPP::Exception& e) {
        EXPECT_STREQ(e.what(), "Unflushable<T>: this object has buffered input that cannot be flushed");
    }
}

TEST(LinkFraming, ChannelSwitchDropsUnroutedChannels)
{
    std::string log;
    auto* recorder = new ChannelRecorder(log);
    auto* routes = new CryptoPP::ChannelSwitch;
    // The route refers to the recorder without owning it, whereas the reader owns the switch; the
    // test therefore deletes the recorder itself.
    routes->AddRoute("", *recorder, CryptoPP::DEFAULT_CHANNEL);
    DeMultiplexer reader(routes);
    // The unrouted frame has data and a message end, and neither may reach the log. It must still
    // be consumed in full for the frame behind it to be read correctly.
    Bytes stream = Written("other", "lost", true);
    const Bytes kept = Written("", "kept", false);
    stream.insert(stream.end(), kept.begin(), kept.end());
    reader.Put2(stream.data(), stream.size(), 0, true);
    EXPECT_EQ(log, "[:kept]");
    delete recorder;
}

} // namespace
