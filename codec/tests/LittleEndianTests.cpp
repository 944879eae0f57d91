// The little-endian fields on buffers and streams, and the appends of either order.
#include "codec/BigEndian.h"
#include "codec/ByteStream.h"
#include "codec/LittleEndian.h"

#include <cryptopp/queue.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct ShortLittleEndianInput : std::runtime_error {
    ShortLittleEndianInput() : std::runtime_error("short") {}
};

// The hook throws and so never returns to the take that called it, which therefore cannot go on to
// read bytes that are not there.
[[noreturn]] void RaiseShortLittleEndianInput() { throw ShortLittleEndianInput(); }

TEST(LittleEndian, BuffersHoldTheLeastSignificantByteFirst)
{
    // F8 and 85 have their top bit set, so a load that sign-extended a byte would give another
    // value. The 24-bit load uses the first three bytes only: F8 07 06 is 0x0607F8.
    const unsigned char bytes[] = {0xF8, 0x07, 0x06, 0x85};
    EXPECT_EQ(codec::LoadLittleEndian16(bytes), 0x07F8);
    EXPECT_EQ(codec::LoadLittleEndian24(bytes), 0x0607F8u);
    EXPECT_EQ(codec::LoadLittleEndian32(bytes), 0x850607F8u);

    unsigned char stored[9] = {};
    codec::StoreLittleEndian32(stored, 0x850607F8);
    codec::StoreLittleEndian16(stored + 4, 0xABCD);
    // The three bytes go to indexes 6 to 8, the last of the array, so a fourth byte for the FF
    // would land outside it.
    codec::StoreLittleEndian24(stored + 6, 0xFF123456); // only the low 24 bits
    const unsigned char expected[] = {0xF8, 0x07, 0x06, 0x85, 0xCD, 0xAB, 0x56, 0x34, 0x12};
    EXPECT_EQ(std::vector<unsigned char>(stored, stored + 9), std::vector<unsigned char>(expected, expected + 9));
}

TEST(LittleEndian, AppendsOfEitherOrderGoToTheEnd)
{
    std::string text = "x";
    codec::AppendLittleEndian16(text, 0x0102);
    codec::AppendLittleEndian32(text, 0x03040506);
    codec::AppendBigEndian16(text, 0x0708);
    codec::AppendBigEndian32(text, 0x090A0B0C);
    // None of the appended values holds a zero byte, which would cut the expected literal short.
    EXPECT_EQ(text, std::string("x\x02\x01\x06\x05\x04\x03\x07\x08\x09\x0A\x0B\x0C"));
}

TEST(LittleEndian, StreamFieldsRoundTripAndAShortSourceCallsTheHookFirst)
{
    CryptoPP::ByteQueue queue;
    codec::PutLittleEndian16(queue, 0x8001);
    codec::PutLittleEndian32(queue, 0x01020304);
    EXPECT_EQ(queue.MaxRetrievable(), 6u);
    EXPECT_EQ(codec::TakeLittleEndian16(queue, RaiseShortLittleEndianInput), 0x8001);
    EXPECT_EQ(codec::TakeLittleEndian32(queue, RaiseShortLittleEndianInput), 0x01020304u);

    // Both fields have been taken, so the queue holds just these three bytes, one fewer than a
    // 32-bit field needs.
    queue.Put(reinterpret_cast<const CryptoPP::byte*>("abc"), 3);
    EXPECT_THROW(codec::TakeLittleEndian32(queue, RaiseShortLittleEndianInput), ShortLittleEndianInput);
    EXPECT_EQ(queue.MaxRetrievable(), 3u);
}

} // namespace
