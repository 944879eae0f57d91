// The big-endian codec: byte order on buffers and streams, and the hook of a source that falls short.
#include "codec/BigEndian.h"
#include "codec/ByteStream.h"

#include <cryptopp/queue.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

struct ShortInput : std::runtime_error {
    ShortInput() : std::runtime_error("short") {}
};

[[noreturn]] void RaiseShortInput() { throw ShortInput(); }

CryptoPP::ByteQueue QueueOf(std::initializer_list<CryptoPP::byte> bytes)
{
    CryptoPP::ByteQueue queue;
    for (const CryptoPP::byte b : bytes)
        queue.Put(b);
    return queue;
}

TEST(BigEndian, BuffersHoldTheMostSignificantByteFirst)
{
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8};
    EXPECT_EQ(codec::LoadBigEndian16(bytes), 0x0102);
    EXPECT_EQ(codec::LoadBigEndian32(bytes + 4), 0x050607F8u);
    EXPECT_EQ(codec::LoadBigEndian64(bytes), 0x01020304050607F8ull);

    unsigned char stored[8] = {};
    codec::StoreBigEndian64(stored, 0x01020304050607F8ull);
    EXPECT_EQ(0, memcmp(stored, bytes, 8));
    codec::StoreBigEndian32(stored, 0xFFFEFDFC);
    codec::StoreBigEndian16(stored + 4, 0xABCD);
    const unsigned char expected[] = {0xFF, 0xFE, 0xFD, 0xFC, 0xAB, 0xCD};
    EXPECT_EQ(0, memcmp(stored, expected, sizeof expected));
}

TEST(BigEndian, StreamFieldsRoundTrip)
{
    CryptoPP::ByteQueue queue;
    codec::PutBigEndian32(queue, 0x80000001);
    codec::PutBigEndian64(queue, 0x0102030405060708ull);
    codec::PutLengthPrefixed(queue, "abc", 3);
    codec::PutLengthPrefixed(queue, nullptr, 0);
    EXPECT_EQ(queue.MaxRetrievable(), 4u + 8 + 7 + 4);

    EXPECT_EQ(codec::TakeBigEndian32(queue, RaiseShortInput), 0x80000001u);
    EXPECT_EQ(codec::TakeBigEndian64(queue, RaiseShortInput), 0x0102030405060708ull);
    CryptoPP::SecByteBlock block;
    codec::TakeBlockString(queue, block, RaiseShortInput);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), block.size()), "abc");
    EXPECT_EQ(codec::TakeStringLength(queue, RaiseShortInput), 0u);
    EXPECT_THROW(codec::TakeByte(queue, RaiseShortInput), ShortInput);
}

TEST(BigEndian, ShortSourcesCallTheHookBeforeTakingTheField)
{
    CryptoPP::ByteQueue three = QueueOf({1, 2, 3});
    EXPECT_THROW(codec::TakeBigEndian32(three, RaiseShortInput), ShortInput);
    EXPECT_EQ(three.MaxRetrievable(), 3u);

    // A length larger than what follows is refused before anything is allocated; the field is taken.
    CryptoPP::ByteQueue hostile = QueueOf({0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    CryptoPP::SecByteBlock block;
    EXPECT_THROW(codec::TakeBlockString(hostile, block, RaiseShortInput), ShortInput);
    EXPECT_EQ(hostile.MaxRetrievable(), 1u);
    EXPECT_TRUE(block.empty());

    // A uint64 is its high half, then its low half: a missing low half leaves the high one taken.
    CryptoPP::ByteQueue six = QueueOf({0, 0, 0, 1, 0, 0});
    EXPECT_THROW(codec::TakeBigEndian64(six, RaiseShortInput), ShortInput);
    EXPECT_EQ(six.MaxRetrievable(), 2u);
}

} // namespace
