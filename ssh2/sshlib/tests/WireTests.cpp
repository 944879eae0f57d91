/*
 * Checks the SSH wire coding in both directions and a few text conversions. One parameterized test
 * runs a table of writer calls against expected hex, while the read tests build a queue from
 * literal hex and take fields off its front, so the reads must come in the order of the bytes.
 * Truncated input goes through one helper that insists on a particular disconnect exception. Every
 * test makes its own queues, so no state passes from one test to the next.
 */
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SshTest;

namespace {

// One row of the writer table. The hex is compared as text, so it has to be written the way
// BytesToHex prints it: lower case, without separators.
struct WriteCase {
    const char* what;
    // The queue is taken by its base class, so the generic lambdas in the table are instantiated
    // for BufferedTransformation.
    std::function<void(CryptoPP::BufferedTransformation&)> write;
    const char* hex;
};

// Each writer against the bytes RFC 4251 section 5 gives for the value.
const WriteCase kWriteCases[] = {
    {"byte", [](auto& q) { SSH::WriteByte(q, 0xAB); }, "ab"},
    {"boolean true", [](auto& q) { SSH::WriteBoolean(q, true); }, "01"},
    {"boolean false", [](auto& q) { SSH::WriteBoolean(q, false); }, "00"},
    {"uint32", [](auto& q) { SSH::WriteUint32(q, 0x29b7f4aa); }, "29b7f4aa"},
    {"uint64", [](auto& q) { SSH::WriteUint64(q, 0x0102030405060708ull); }, "0102030405060708"},
    {"string", [](auto& q) { SSH::WriteString(q, "testing"); }, "0000000774657374696e67"},
    {"empty string", [](auto& q) { SSH::WriteString(q, ""); }, "00000000"},
    {"C string", [](auto& q) { SSH::WriteCString(q, "ab"); }, "000000026162"},
    {"byte block", [](auto& q) { SSH::WriteByteBlock(q, CryptoPP::SecByteBlock((const CryptoPP::byte*)"\x01\x02", 2)); },
     "000000020102"},
    {"param string", [](auto& q) { SSH::WriteParamString(q, CryptoPP::ConstByteArrayParameter("xyz")); },
     "0000000378797a"},
    {"mpint 0", [](auto& q) { SSH::WriteMpint(q, CryptoPP::Integer::Zero()); }, "00000000"},
    {"mpint 0x80 gets a leading zero", [](auto& q) { SSH::WriteMpint(q, CryptoPP::Integer(0x80)); }, "000000020080"},
    {"mpint -1", [](auto& q) { SSH::WriteMpint(q, CryptoPP::Integer(-1)); }, "00000001ff"},
    {"mpint -1234", [](auto& q) { SSH::WriteMpint(q, CryptoPP::Integer(-1234)); }, "00000002fb2e"},
    {"mpint RFC 4251 example", [](auto& q) { SSH::WriteMpint(q, CryptoPP::Integer("0x9a378f9b2e332a7")); },
     "0000000809a378f9b2e332a7"},
    {"mpint -0xdeadbeef", [](auto& q) { SSH::WriteMpint(q, CryptoPP::Integer("-0xdeadbeef")); },
     "00000005ff21524111"},
    {"datavect", [](auto& q) {
         // The middle byte is zero and the length is passed explicitly, so a writer that stopped
         // at a terminator would give one byte instead of three.
         datavect<BYTE> v;
         v.assign(reinterpret_cast<const BYTE*>("\x7f\x00\x01"), 3);
         SSH::WriteDataString(q, v);
     },
     "000000037f0001"},
    {"OID", [](auto& q) { SSH::WriteOid(q, CryptoPP::OID(1) + 2 + 840 + 113554 + 1 + 2 + 2); },
     "0000000b06092a864886f712010202"},
};

class WireWrite : public testing::TestWithParam<WriteCase> {};

// Drain empties the whole queue before the comparison, so a stray byte after the value fails the
// case just as a wrong one does. The row's description is added to the failure text, because the
// generated test name holds only an index.
TEST_P(WireWrite, WritesTheWireBytes)
{
    CryptoPP::ByteQueue queue;
    GetParam().write(queue);
    EXPECT_EQ(BytesToHex(Drain(queue)), GetParam().hex) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Values, WireWrite, testing::ValuesIn(kWriteCases));

// All fields sit back to back in one queue: a reader that takes a byte too many or too few spoils
// the values after it, and the final check that the queue is empty catches an error in the last
// field.
TEST(WireRead, ReadsBackWhatWasWritten)
{
    // The boolean is 02, which WriteBoolean does not produce, so this covers more than a round
    // trip. In the mpints, 0080 is +128 because the leading zero keeps the sign bit clear, while
    // the single byte ff is -1.
    CryptoPP::ByteQueue queue = QueueOf(HexToBytes("ab" "02" "29b7f4aa" "0000000100000002" "0000000774657374696e67"
                                              "00000000" "000000020080" "00000001ff" "0000000809a378f9b2e332a7"
                                              "0000000b06092a864886f712010202"));
    CryptoPP::byte b = 0;
    bool flag = false;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    std::string text;
    // Starts at 5 so that a ReadMpint that leaves its target alone for a zero-length value is
    // noticed.
    CryptoPP::Integer zero(5), positive, negative, big;
    CryptoPP::OID oid;
    SSH::ReadByte(queue, b);
    SSH::ReadBoolean(queue, flag);
    SSH::ReadUint32(queue, u32);
    SSH::ReadUint64(queue, u64);
    SSH::ReadString(queue, text);
    SSH::ReadMpint(queue, zero);
    SSH::ReadMpint(queue, positive);
    SSH::ReadMpint(queue, negative);
    SSH::ReadMpint(queue, big);
    SSH::ReadOid(queue, oid);
    EXPECT_EQ(b, 0xAB);
    EXPECT_TRUE(flag) << "any nonzero byte is true";
    EXPECT_EQ(u32, 0x29b7f4aau);
    // The high word comes first: 00000001 00000002 is 2^32 + 2, whereas swapped halves would give
    // 2^33 + 1.
    EXPECT_EQ(u64, (uint64_t{1} << 32) + 2);
    EXPECT_EQ(text, "testing");
    EXPECT_EQ(zero, CryptoPP::Integer::Zero());
    EXPECT_EQ(positive, CryptoPP::Integer(0x80));
    EXPECT_EQ(negative, CryptoPP::Integer(-1));
    EXPECT_EQ(big, CryptoPP::Integer("0x9a378f9b2e332a7"));
    // The string holds the DER form, tag 06 and length 09 included. 2a is 1 * 40 + 2, 86 48 is 6 *
    // 128 + 72 = 840, and 86 f7 12 is 113554 in the same base-128 digits.
    EXPECT_EQ(oid, CryptoPP::OID(1) + 2 + 840 + 113554 + 1 + 2 + 2);
    EXPECT_EQ(queue.MaxRetrievable(), 0u);
}

TEST(WireRead, ReadDataStringFillsTheVector)
{
    CryptoPP::ByteQueue queue = QueueOf(HexToBytes("00000003616263" "00000000"));
    datavect<BYTE> value;
    SSH::ReadDataString(queue, value);
    ASSERT_EQ(value.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value.begin()), 3), "abc");
    // The vector still holds "abc" here, so the zero-length string must clear it and not merely
    // add nothing.
    SSH::ReadDataString(queue, value);
    EXPECT_EQ(value.af_, 0u);
    EXPECT_TRUE(value.empty());
}

TEST(WireRead, ReadStringIntoMovesOnlyTheString)
{
    // The length prefix is consumed but not copied: target gets abcd alone, and the ef behind the
    // string stays in the source.
    CryptoPP::ByteQueue queue = QueueOf(HexToBytes("00000002abcd" "ef"));
    CryptoPP::ByteQueue target;
    SSH::ReadStringInto(queue, target);
    EXPECT_EQ(BytesToHex(Drain(target)), "abcd");
    EXPECT_EQ(BytesToHex(Drain(queue)), "ef");
}

// Runs one read over the given bytes and requires the end-of-packet disconnect. ADD_FAILURE does
// not leave the function, so a read that wrongly succeeds is reported and the caller's remaining
// cases still run. An exception of another type is not caught here and fails the whole test.
void ExpectEndOfPacket(const std::function<void(CryptoPP::BufferedTransformation&)>& read, const std::string& hex)
{
    CryptoPP::ByteQueue queue = QueueOf(HexToBytes(hex));
    try {
        read(queue);
        ADD_FAILURE() << "no error for " << hex;
    } catch (const SSH::CauseToDisconnect& e) {
        EXPECT_EQ(e.ReasonCode(), SSH::DisconnectProtocolError);
        EXPECT_EQ(e.Description(), "unexpected end of packet");
        EXPECT_EQ(e.Language(), "en");
    }
}

// A length beyond the bytes present fails before anything of that size is allocated: the
// sanitizer build would report an allocation of 4 GiB.
TEST(WireRead, ShortInputIsAProtocolErrorWithoutAllocating)
{
    // The three numbers may stay uninitialized because each read into them is expected to throw
    // and none is looked at afterwards.
    CryptoPP::byte b;
    uint32_t u32;
    uint64_t u64;
    std::string text;
    CryptoPP::SecByteBlock block;
    CryptoPP::Integer integer;
    CryptoPP::ByteQueue target;
    ExpectEndOfPacket([&](auto& q) { SSH::ReadByte(q, b); }, "");
    ExpectEndOfPacket([&](auto& q) { SSH::ReadUint32(q, u32); }, "000000");
    // Seven of the eight bytes are present; the uint32 case above likewise stops one byte short.
    ExpectEndOfPacket([&](auto& q) { SSH::ReadUint64(q, u64); }, "00000001000000");
    ExpectEndOfPacket([&](auto& q) { SSH::ReadString(q, text); }, "ffffffff0102");
    ExpectEndOfPacket([&](auto& q) { SSH::ReadBlockString(q, block); }, "ffffffff");
    ExpectEndOfPacket([&](auto& q) { SSH::ReadMpint(q, integer); }, "7fffffff00");
    // The length promises three bytes and one follows. That byte must not reach target, which is
    // checked at the end.
    ExpectEndOfPacket([&](auto& q) { SSH::ReadStringInto(q, target); }, "0000000301");
    datavect<BYTE> vector;
    ExpectEndOfPacket([&](auto& q) { SSH::ReadDataString(q, vector); }, "fffffffe00");
    // A failed read must leave no partly filled result behind, neither in the vector nor in the
    // queue.
    EXPECT_EQ(vector.af_, 0u);
    EXPECT_EQ(target.MaxRetrievable(), 0u);
}

TEST(WireRead, ExpectMessageNumberNamesBothNumbers)
{
    // Hex 15 is message number 21, which the error text shows in decimal.
    CryptoPP::ByteQueue queue = QueueOf(HexToBytes("15"));
    try {
        SSH::ExpectMessageNumber(queue, 20);
        FAIL();
    } catch (const SSH::CauseToDisconnect& e) {
        EXPECT_EQ(e.ReasonCode(), SSH::DisconnectProtocolError);
        EXPECT_EQ(e.Description(), "unexpected message number 21, should be 20");
    }
}

TEST(WireConversions, Uint32StringsRoundTripAndPadShortText)
{
    // 0x80000000 and 0xFFFFFFFF have the top bit set and 0x80 has it set in the lowest byte, so
    // sign extension of a char would show up here.
    for (uint32_t value : {0u, 1u, 0x80u, 0x12345678u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(SSH::StringToUint32(SSH::Uint32ToString(value)), value);
    EXPECT_EQ(SSH::Uint32ToString(0x01020304), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(SSH::StringToUint32(""), 0u);
    // Missing bytes count as zeros on the right, so 12 34 is read as 12 34 00 00 and not as
    // 0x1234.
    EXPECT_EQ(SSH::StringToUint32("\x12\x34"), 0x12340000u);
}

TEST(WireConversions, TrimRightDropsOnlyTrailingWhiteSpace)
{
    EXPECT_EQ(SSH::TrimRight(" a b \t\r\n"), " a b");
    EXPECT_EQ(SSH::TrimRight("\r\n"), "");
    // Vertical tab is not among the characters trimmed, although isspace counts it as white space.
    EXPECT_EQ(SSH::TrimRight("x\v"), "x\v");
}

} // namespace
