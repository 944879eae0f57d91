/*
 * Checks Sha1, HmacSha1 and TagsEqual against published vectors and against Crypto++ as a second
 * implementation. Sha1Hex drives the hash through Init, Update and Final with a chosen piece size,
 * so the same message can be fed whole or in pieces and has to give the same digest. The vector
 * tables feed the parameterised suites, and results are compared as hex text, which keeps a
 * failure readable.
 */
#include "foundation/HmacSha1.h"
#include "foundation/Sha1.h"
#include "testsupport/Bytes.h"

#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::BytesToHex;
using testsupport::HexToByteVector;

// The chunk must not be 0, or the loop would never advance. An empty message makes no Update call
// at all, so its digest comes from Init and Final alone.
std::string Sha1Hex(const std::string& message, size_t chunk)
{
    Sha1 sha;
    sha.Init();
    for (size_t at = 0; at < message.size(); at += chunk)
        sha.Update(message.data() + at, static_cast<std::uint32_t>(std::min(chunk, message.size() - at)));
    unsigned char digest[Sha1::DigestSize];
    sha.Final(digest);
    return BytesToHex(std::span(digest, sizeof digest));
}

struct Sha1Case {
    const char* name;
    std::string message;
    const char* digest;
};

// FIPS 180-1 appendix examples and the empty message.
const Sha1Case kSha1Cases[] = {
    {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"twoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"millionA", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

class Sha1Vectors : public testing::TestWithParam<Sha1Case> {};

TEST_P(Sha1Vectors, DigestMatchesWholeAndInPieces)
{
    const Sha1Case& c = GetParam();
    // The added 1 keeps the chunk above 0 for the empty message and still passes any other message
    // in a single Update.
    EXPECT_EQ(Sha1Hex(c.message, c.message.size() + 1), c.digest);
    // 7 does not divide the 64-byte block: nine pieces fill 63 bytes, and the tenth puts one byte
    // in the first block and six in the next.
    EXPECT_EQ(Sha1Hex(c.message, 7), c.digest);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Fips, Sha1Vectors, testing::ValuesIn(kSha1Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every length around the padding boundaries (55/56/63/64 bytes) against the library.
TEST(Sha1, MatchesLibraryForLengthsUpTo200)
{
    std::string message;
    // At the top of each round the message holds exactly `length` bytes, because one byte is
    // appended at the end of the round.
    for (int length = 0; length <= 200; ++length) {
        unsigned char expected[CryptoPP::SHA1::DIGESTSIZE];
        CryptoPP::SHA1().CalculateDigest(expected, reinterpret_cast<const unsigned char*>(message.data()),
                                         message.size());
        EXPECT_EQ(Sha1Hex(message, 13), BytesToHex(std::span(expected, sizeof expected))) << "length " << length;
        // The cast keeps the low 8 bits: length 7 gives 270, stored as 14. As 37 is odd, no byte
        // value repeats within these lengths, so swapped or skipped bytes change the digest.
        message += static_cast<char>(length * 37 + 11);
    }
}

struct HmacCase {
    const char* name;
    std::vector<unsigned char> key;
    std::string data;
    const char* mac;
};

// RFC 2202, section 3, test cases 1 to 7.
const HmacCase kHmacCases[] = {
    {"case1", std::vector<unsigned char>(20, 0x0b), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
    {"case2", {'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {"case3", std::vector<unsigned char>(20, 0xaa), std::string(50, '\xdd'),
     "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
    {"case4", HexToByteVector("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
     "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
    {"case5", std::vector<unsigned char>(20, 0x0c), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
    {"case6", std::vector<unsigned char>(80, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
     "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {"case7", std::vector<unsigned char>(80, 0xaa),
     "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
     "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
};

class HmacSha1Vectors : public testing::TestWithParam<HmacCase> {};

TEST_P(HmacSha1Vectors, MacMatchesRfcAndLibrary)
{
    const HmacCase& c = GetParam();
    unsigned char mac[Sha1::DigestSize];
    // Cases 6 and 7 use 80-byte keys, longer than the 64-byte block, and so cover the path where
    // the key is hashed first.
    HmacSha1(c.key.data(), static_cast<std::uint32_t>(c.key.size()), c.data.data(),
             static_cast<std::uint32_t>(c.data.size()), mac);
    EXPECT_EQ(BytesToHex(std::span(mac, sizeof mac)), c.mac);

    CryptoPP::HMAC<CryptoPP::SHA1> library(c.key.data(), c.key.size());
    unsigned char expected[Sha1::DigestSize];
    library.CalculateDigest(expected, reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size());
    EXPECT_EQ(BytesToHex(std::span(mac, sizeof mac)), BytesToHex(std::span(expected, sizeof expected)));
}

INSTANTIATE_TEST_SUITE_P(Rfc2202, HmacSha1Vectors, testing::ValuesIn(kHmacCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TagsEqual, FindsADifferenceInAnyByte)
{
    unsigned char a[20] = {}, b[20] = {};
    EXPECT_TRUE(TagsEqual(a, b, 20));
    for (int i = 0; i < 20; ++i) {
        // Just the top bit of one byte differs, and it is cleared again below, so each round tests
        // a single position. A comparison that stops early or drops high bits fails here.
        b[i] = 0x80;
        EXPECT_FALSE(TagsEqual(a, b, 20)) << "byte " << i;
        b[i] = 0;
    }
}

} // namespace
