/*
 * Checks the Blowfish class against fixed vectors and against Crypto++. Single blocks go through
 * EncryptBlock and DecryptBlock as two 32-bit halves, while the CBC tests work in place on byte
 * buffers. In CBC mode SetKey comes first, then SetIv, and the chaining value moves on with each
 * call, so the tests set the IV again wherever a fresh chain is needed.
 */
#include "foundation/Blowfish.h"
#include "testsupport/Bytes.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>
#include <gtest/gtest.h>

namespace {

using testsupport::BytesToHex;
using testsupport::HexToByteVector;

struct EcbCase {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The published Blowfish ECB vectors (8-byte keys).
const EcbCase kEcbCases[] = {
    {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
    {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
    {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
    {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
    {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
    {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
};

// Takes one table row as its parameter, so each vector runs and fails as a test of its own.
class BlowfishEcb : public testing::TestWithParam<EcbCase> {};

TEST_P(BlowfishEcb, EncryptsAndDecryptsTheBlock)
{
    const auto key = HexToByteVector(GetParam().key);
    auto block = HexToByteVector(GetParam().plain);
    Blowfish bf;
    bf.SetKey(key.data(), static_cast<unsigned>(key.size()));
    // The halves are loaded with the first byte as the most significant, matching the order in
    // which the vectors are written and in which %08x prints them back.
    std::uint32_t l = (block[0] << 24) | (block[1] << 16) | (block[2] << 8) | block[3];
    std::uint32_t r = (block[4] << 24) | (block[5] << 16) | (block[6] << 8) | block[7];
    bf.EncryptBlock(l, r);
    // Two halves of 8 digits and the terminating zero.
    char hex[17];
    snprintf(hex, sizeof hex, "%08x%08x", l, r);
    EXPECT_STREQ(hex, GetParam().cipher);
    // Decrypts the result just produced with the same key schedule, so l and r must return to the
    // plaintext.
    bf.DecryptBlock(l, r);
    snprintf(hex, sizeof hex, "%08x%08x", l, r);
    EXPECT_STREQ(hex, GetParam().plain);
}

// Without this line the parameterised test would have no rows to run on.
INSTANTIATE_TEST_SUITE_P(Published, BlowfishEcb, testing::ValuesIn(kEcbCases));

// The published CBC vector: 16-byte key, the text "7654321 Now is the time for " with its
// terminating zero, zero-padded to whole blocks.
TEST(BlowfishCbc, PublishedVector)
{
    const auto key = HexToByteVector("0123456789abcdeff0e1d2c3b4a59687");
    const auto iv = HexToByteVector("fedcba9876543210");
    std::vector<unsigned char> data(32, 0);
    const char text[] = "7654321 Now is the time for ";
    // sizeof counts the terminating zero: 28 characters and the zero make 29 bytes, and the
    // remaining 3 of the 32 stay zero from the vector's construction.
    std::copy(text, text + sizeof text, data.begin());
    const auto plain = data;

    Blowfish bf;
    bf.SetKey(key.data(), 16);
    bf.SetIv(iv.data());
    bf.CbcEncrypt(data.data(), 32);
    EXPECT_EQ(BytesToHex(data), "6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc");

    // Encryption has moved the chaining value on, so decryption needs the original IV again to
    // recover the first block.
    bf.SetIv(iv.data());
    bf.CbcDecrypt(data.data(), 32);
    EXPECT_EQ(data, plain);
}

// 16-byte keys as the secret containers use them, against the library's CBC.
TEST(BlowfishCbc, MatchesLibraryWithSixteenByteKeys)
{
    for (int round = 0; round < 20; ++round) {
        // Lengths run from 8 to 160 bytes in whole blocks, since CBC without padding takes nothing
        // else.
        std::vector<unsigned char> key(16), iv(8), data(8 * (round + 1));
        // Simple formulas, reduced to a byte by the cast, give different but repeatable input each
        // round; in round 1 the key starts 31, 38, 45.
        for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(round * 31 + i * 7);
        for (size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<unsigned char>(round + i * 13);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 5 + round);

        std::vector<unsigned char> expected(data.size());
        CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption library(key.data(), key.size(), iv.data());
        library.ProcessData(expected.data(), data.data(), data.size());

        Blowfish bf;
        bf.SetKey(key.data(), 16);
        bf.SetIv(iv.data());
        // Encryption works in place, so a copy keeps the input untouched.
        auto mine = data;
        bf.CbcEncrypt(mine.data(), static_cast<unsigned>(mine.size()));
        EXPECT_EQ(BytesToHex(mine), BytesToHex(expected)) << "round " << round;
    }
}

// Chaining carries over between calls on one context.
TEST(BlowfishCbc, ChainingContinuesAcrossCalls)
{
    const auto key = HexToByteVector("00112233445566778899aabbccddeeff");
    const auto iv = HexToByteVector("0102030405060708");
    // split is copied from whole before any encryption, so both start from the same plaintext. All
    // three blocks are equal: if the second call restarted from the IV, its first block would
    // repeat the ciphertext of the block before, and the comparison would fail.
    std::vector<unsigned char> whole(24, 0x5a), split = whole;
    Blowfish bf;
    bf.SetKey(key.data(), 16);
    bf.SetIv(iv.data());
    bf.CbcEncrypt(whole.data(), 24);
    bf.SetIv(iv.data());
    bf.CbcEncrypt(split.data(), 8);
    // No SetIv in between: this call has to chain on from the last ciphertext block of the
    // previous one.
    bf.CbcEncrypt(split.data() + 8, 16);
    EXPECT_EQ(split, whole);
}

} // namespace
