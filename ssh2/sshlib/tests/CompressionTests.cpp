// The compression stages against zlib itself: one stream per direction, each payload flushed.
#include "ssh2/sshlib/Compressor.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace SshTest;

namespace {

const std::vector<std::string> kCompressionPayloads = {
    std::string("\x5e\x00\x00\x00\x00\x00\x00\x00\x05hello", 14),
    std::string(3000, 'a'),
    "",
    "the quick brown fox jumps over the lazy dog, the quick brown fox jumps over the lazy dog",
    std::string(70000, 'z') + "end",
};

void Put(CryptoPP::BufferedTransformation& target, const std::string& bytes)
{
    target.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
}

// Inflates one packet's worth of a continuing zlib stream.
std::string Inflate(z_stream& stream, const std::string& input)
{
    std::string output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    char buffer[4096];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        EXPECT_TRUE(result == Z_OK || result == Z_BUF_ERROR) << result;
        output.append(buffer, sizeof(buffer) - stream.avail_out);
    } while (stream.avail_out == 0 || stream.avail_in != 0);
    return output;
}

std::string Deflate(z_stream& stream, const std::string& input)
{
    std::string output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    char buffer[4096];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof(buffer);
        EXPECT_NE(deflate(&stream, Z_PARTIAL_FLUSH), Z_STREAM_ERROR);
        output.append(buffer, sizeof(buffer) - stream.avail_out);
    } while (stream.avail_out == 0);
    return output;
}

TEST(Compression, EachCompressedPayloadInflatesCompletelyInZlib)
{
    auto* compressed = new CryptoPP::ByteQueue;
    SSH::Compressor compressor(compressed, -1);
    compressor.SetAlgorithm("zlib", true);
    z_stream stream{};
    ASSERT_EQ(inflateInit(&stream), Z_OK);
    for (const std::string& payload : kCompressionPayloads) {
        Put(compressor, payload);
        compressor.Flush(true);
        EXPECT_EQ(Inflate(stream, Drain(*compressed)), payload);
    }
    inflateEnd(&stream);
}

TEST(Compression, ZlibPartialFlushesDecompressPacketByPacket)
{
    auto* decompressed = new CryptoPP::ByteQueue;
    SSH::Compressor decompressor(decompressed, -1);
    decompressor.SetAlgorithm("zlib", false);
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 6), Z_OK);
    for (const std::string& payload : kCompressionPayloads) {
        Put(decompressor, Deflate(stream, payload));
        decompressor.Flush(true, -1);
        EXPECT_EQ(Drain(*decompressed), payload);
    }
    deflateEnd(&stream);
}

TEST(Compression, MessageEndsDoNotFinishTheStream)
{
    auto* compressed = new CryptoPP::ByteQueue;
    SSH::Compressor compressor(compressed, 9);
    compressor.SetAlgorithm("zlib", true);
    z_stream stream{};
    ASSERT_EQ(inflateInit(&stream), Z_OK);
    Put(compressor, "first");
    compressor.MessageEnd();
    compressor.Flush(true);
    EXPECT_EQ(Inflate(stream, Drain(*compressed)), "first");
    Put(compressor, "second");
    compressor.Flush(true);
    EXPECT_EQ(Inflate(stream, Drain(*compressed)), "second");
    inflateEnd(&stream);
}

TEST(Compression, SettingZlibAgainStartsANewStream)
{
    auto* compressed = new CryptoPP::ByteQueue;
    SSH::Compressor compressor(compressed, -1);
    compressor.SetAlgorithm("zlib", true);
    Put(compressor, "payload");
    compressor.Flush(true);
    const std::string first = Drain(*compressed);
    compressor.SetAlgorithm("zlib", true);
    Put(compressor, "payload");
    compressor.Flush(true);
    EXPECT_EQ(Drain(*compressed), first) << "the same header and block again";
}

TEST(Compression, NoneAndTheInitialStagePassDataThrough)
{
    auto* output = new CryptoPP::ByteQueue;
    SSH::Compressor compressor(output, -1);
    Put(compressor, "as is");
    EXPECT_EQ(Drain(*output), "as is");
    compressor.SetAlgorithm("none", true);
    Put(compressor, "still");
    EXPECT_EQ(Drain(*output), "still");
    EXPECT_THROW(compressor.SetAlgorithm("zlib@openssh.com", true), CryptoPP::InvalidArgument);
}

} // namespace
