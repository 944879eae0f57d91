/*
 * Pins down the byte form of the stream primitives and of the record blobs built on them, by
 * comparing written bytes with literals and by reading literals back. Written collects what a
 * writer puts out, and Failure turns a reader's exception into text. Numbers and lengths are
 * stored high byte first, while the units of wide strings are stored low byte first. The blob
 * tests run record coders through contexts that connect them to the same streams, with coder
 * errors going to a callback.
 */
#include "ssh2/tallowin/codec/RecordBlob.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <cryptopp/filters.h>
#include <cryptopp/queue.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace CfgEncDec;
using ByteVector = std::vector<BYTE>;

ByteVector Written(const std::function<void(BufferedTransformation&)>& write)
{
    CryptoPP::ByteQueue queue;
    write(queue);
    ByteVector bytes(static_cast<size_t>(queue.MaxRetrievable()));
    queue.Get(bytes.data(), bytes.size());
    return bytes;
}

// The text of the failure of read on a stream of the bytes, and the bytes it left.
std::string Failure(const ByteVector& bytes, const std::function<void(BufferedTransformation&)>& read, size_t* left = nullptr)
{
    // The store reads from the vector's own memory, so bytes has to outlive it.
    CryptoPP::StringStore in(bytes.data(), bytes.size());
    try {
        read(in);
    } catch (const CEncodeDecodeException& error) {
        // left is set only on a failure; after a successful read it keeps the caller's value.
        if (left != nullptr)
            *left = static_cast<size_t>(in.MaxRetrievable());
        return error.what();
    }
    // Stands for success and differs from the expected messages, so a read that should have failed
    // shows up in the comparison.
    return "(read)";
}

TEST(StreamPrimitives, GoldenBytes)
{
    // The length counts bytes and not characters: "ab" is two units of two bytes, hence 4.
    EXPECT_EQ(Written([](auto& out) { WriteWideString(out, u"ab"); }), (ByteVector{0, 0, 0, 4, 0x61, 0, 0x62, 0}));
    EXPECT_EQ(Written([](auto& out) { WriteWideString(out, u""); }), (ByteVector{0, 0, 0, 0}));
    EXPECT_EQ(Written([](auto& out) { WriteWideString(out, u"\u20ac"); }), (ByteVector{0, 0, 0, 2, 0xAC, 0x20}));
    EXPECT_EQ(Written([](auto& out) { WriteUint32(out, 0x01020304); }), (ByteVector{1, 2, 3, 4}));
    EXPECT_EQ(Written([](auto& out) { WriteUint64(out, 0x0102030405060708ull); }), (ByteVector{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Written([](auto& out) { WriteString(out, "xy"); }), (ByteVector{0, 0, 0, 2, 'x', 'y'}));
    EXPECT_EQ(Written([](auto& out) { WriteBoolean(out, true); }), (ByteVector{1}));
}

TEST(StreamPrimitives, ReadsBack)
{
    // In order: the boolean 02, a wide string of 4 bytes, a narrow string of 1 byte and a
    // four-byte number. The zero after 0x62 is the high half of the "b", not part of the next
    // length.
    const ByteVector bytes = {0x02, 0, 0, 0, 4, 0x61, 0, 0x62, 0, 0, 0, 0, 1, 'z', 0xFE, 0xDC, 0xBA, 0x98};
    CryptoPP::StringStore in(bytes.data(), bytes.size());
    bool flag = false;
    std::u16string wide;
    std::string narrow;
    DWORD number = 0;
    ReadBoolean(in, flag);
    ReadWideString(in, wide);
    ReadString(in, narrow);
    ReadUint32(in, number);
    EXPECT_TRUE(flag);
    EXPECT_EQ(wide, u"ab");
    EXPECT_EQ(narrow, "z");
    EXPECT_EQ(number, 0xFEDCBA98);
    EXPECT_NO_THROW(CheckFullyConsumed(in));
    // A true byte of 2 is written back as 1.
    EXPECT_EQ(Written([&](auto& out) { WriteBoolean(out, flag); }), (ByteVector{1}));
}

TEST(StreamPrimitives, FailuresNameTheirCause)
{
    std::string text;
    std::u16string wide;
    datavect<BYTE> vector;
    CryptoPP::SecByteBlock block;
    DWORD number = 0;
    BYTE byte = 0;
    // A length larger than what is left fails before anything is taken for the contents, even one
    // near 4 GiB that nothing could hold.
    const ByteVector huge = {0xFF, 0xFF, 0xFF, 0xF0, 'a', 'b'};
    for (const auto& read : std::vector<std::function<void(BufferedTransformation&)>>{
             [&](auto& in) { ReadString(in, text); }, [&](auto& in) { ReadWideString(in, wide); },
             [&](auto& in) { ReadDataString(in, vector); }, [&](auto& in) { ReadBlockString(in, block); }}) {
        size_t left = 0;
        EXPECT_EQ(Failure(huge, read, &left), "unexpected end of packet");
        // Just the four length bytes were taken; "a" and "b" are still in the stream.
        EXPECT_EQ(left, 2u);
        // One content byte is missing here, and in the next case the length itself is cut short.
        EXPECT_EQ(Failure({0, 0, 0, 3, 'a', 'b'}, read), "unexpected end of packet");
        EXPECT_EQ(Failure({0, 0}, read), "unexpected end of packet");
    }
    // All three announced bytes are there, so the length check passes, but an odd count cannot be
    // split into two-byte units. That has a message of its own.
    EXPECT_EQ(Failure({0, 0, 0, 3, 'a', 0, 'b'}, [&](auto& in) { ReadWideString(in, wide); }),
              "unexpected end of unicode string");
    EXPECT_EQ(Failure({1, 2, 3}, [&](auto& in) { ReadUint32(in, number); }), "unexpected end of packet");
    EXPECT_EQ(Failure({}, [&](auto& in) { ReadByte(in, byte); }), "unexpected end of packet");
    EXPECT_EQ(Failure({7}, [](auto& in) { CheckFullyConsumed(in); }), "input configuration data is partially corrupted");
    // The failed reads have left their targets empty.
    EXPECT_TRUE(text.empty() && wide.empty() && vector.empty() && block.empty());
}

TEST(StreamPrimitives, WideMessageHasItsNarrowForm)
{
    const CEncodeDecodeException error(u"caf\u00e9");
    EXPECT_EQ(error.Message(), u"caf\u00e9");
    // The narrow form is UTF-8: U+00E9 becomes the two bytes C3 A9.
    EXPECT_STREQ(error.what(), "caf\xc3\xa9");
}

TEST(RecordBlob, CommitsArriveInOrder)
{
    std::string captured;
    {
        FilterEncodeContext context(new CryptoPP::StringSink(captured));
        BYTE* room = context.Reserve(4);
        std::memcpy(room, "abcd", 4);
        context.Commit(4);
        // The room is asked for again before the second write, since the pointer belongs to one
        // Reserve and its Commit. This request is larger than the first.
        room = context.Reserve(9);
        std::memcpy(room, "efghijklm", 9);
        context.Commit(9);
    }
    EXPECT_EQ(captured, "abcdefghijklm");
}

TEST(RecordBlob, WrittenAndReadBackThroughTheRecordContexts)
{
    const auto failNever = [](ErrorInfo&) { FAIL() << "coder failed"; };
    const ByteVector blob = Written([&](auto& out) {
        // The coder returns the number of bytes it wrote, here 4 for the number and 4 + 2 for the
        // string. That gives the blob length of 10 expected below.
        WriteBlob(out, [](EncodeContext& context) { return EncodeWord32(context, 7) + EncodeString(context, "ok", 2); },
                  failNever);
    });
    EXPECT_EQ(blob, (ByteVector{0, 0, 0, 10, 0, 0, 0, 7, 0, 0, 0, 2, 'o', 'k'}));
    // The decoder reads only the number: the rest of the blob is accepted.
    CryptoPP::StringStore in(blob.data(), blob.size());
    DWORD number = 0;
    ReadBlob(in, [&](DecodeContext& context) { return DecodeWord32(context, number); }, failNever);
    EXPECT_EQ(number, 7u);
    // ReadBlob takes the whole blob from the stream even if the decoder uses only 4 of its 10
    // bytes, so whatever follows a blob is read from the right place.
    EXPECT_NO_THROW(CheckFullyConsumed(in));
    // A failing decoder hands its texts over.
    const ByteVector shortBlob = {0, 0, 0, 2, 0, 0};
    CryptoPP::StringStore cut(shortBlob.data(), shortBlob.size());
    std::string texts;
    ReadBlob(cut, [&](DecodeContext& context) { return DecodeWord32(context, number); },
             [&](ErrorInfo& errors) { texts = errors.Format("\n").c_str(); });
    EXPECT_EQ(texts, "[Error] DecodeWord32(): premature end of input data");
}

} // namespace
