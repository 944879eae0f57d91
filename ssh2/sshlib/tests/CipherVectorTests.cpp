// Every cipher of the table against published known-answer vectors, in both directions.
#include "ssh2/sshlib/Cipher.h"
#include "ssh2/sshlib/tests/TestBytes.h"
#include "ssh2/sshlib/tests/data/KnownDerivedKeys.h"

#include <cryptopp/sha.h>

#include <gtest/gtest.h>

using namespace SshTest;

namespace {

struct CipherVector {
    const char* cipher;
    const char* source;
    const char* key;
    const char* iv;
    const char* plaintext;
    const char* ciphertext;
};

constexpr char kSp80038aIv[] = "000102030405060708090a0b0c0d0e0f";
constexpr char kSp80038aPlaintext[] = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                      "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// Single-block vectors published for the block cipher alone run as CBC with a zero IV.
const CipherVector kVectors[] = {
    {"aes128-cbc", "NIST SP 800-38A F.2.1 CBC-AES128.Encrypt", "2b7e151628aed2a6abf7158809cf4f3c", kSp80038aIv,
     kSp80038aPlaintext,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"aes256-cbc", "NIST SP 800-38A F.2.5 CBC-AES256.Encrypt",
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", kSp80038aIv, kSp80038aPlaintext,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    {"aes128-cbc", "FIPS-197 Appendix C.1, AES-128", "000102030405060708090a0b0c0d0e0f",
     "00000000000000000000000000000000", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"aes256-cbc", "FIPS-197 Appendix C.3, AES-256",
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00000000000000000000000000000000",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"blowfish-cbc", "Blowfish test vectors by Eric Young, CBC", "0123456789abcdeff0e1d2c3b4a59687",
     "fedcba9876543210", "37363534333231204e6f77206973207468652074696d6520666f722000000000",
     "6b77b4d63006dee605b156e27403979358deb9e7154616d959f1652bd5ff92cc"},
    {"3des-cbc", "NIST SP 800-67 Rev. 1 TDEA example, first block",
     "0123456789abcdef23456789abcdef01456789abcdef0123", "0000000000000000", "5468652071756663",
     "a826fd8ce53b855f"},
    {"3des-cbc", "NIST SP 800-67 Rev. 1 TDEA example, second block",
     "0123456789abcdef23456789abcdef01456789abcdef0123", "0000000000000000", "6b2062726f776e20",
     "cce21c8112256fe6"},
    {"3des-cbc", "NIST SP 800-67 Rev. 1 TDEA example, third block",
     "0123456789abcdef23456789abcdef01456789abcdef0123", "0000000000000000", "666f78206a756d70",
     "68d5c05dd9b6b900"},
    {"3des-cbc", "FIPS 81 Appendix C, CBC (single DES: the three keys equal)",
     "0123456789abcdef0123456789abcdef0123456789abcdef", "1234567890abcdef",
     "4e6f77206973207468652074696d6520666f7220616c6c20", "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"},
    {"twofish128-cbc", "Twofish paper ECB_TBL, 128-bit key, I=1", "00000000000000000000000000000000",
     "00000000000000000000000000000000", "00000000000000000000000000000000", "9f589f5cf6122c32b6bfec2f2ae8c35a"},
    {"twofish-cbc", "Twofish paper ECB_TBL, 256-bit key, I=1",
     "0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
     "00000000000000000000000000000000", "57ff739d4dc92c1bd7fc01700cc8216f"},
    {"twofish256-cbc", "Twofish paper ECB_TBL, 256-bit key, I=1",
     "0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
     "00000000000000000000000000000000", "57ff739d4dc92c1bd7fc01700cc8216f"},
    {"cast128-cbc", "RFC 2144 B.1, 128-bit key", "0123456712345678234567893456789a", "0000000000000000",
     "0123456789abcdef", "238b4fe5847e44b2"},
    {"arcfour", "RFC 6229, 128-bit key 0x0102..10, keystream offset 0", "0102030405060708090a0b0c0d0e0f10", "",
     "00000000000000000000000000000000", "9ac7cc9a609d1ef7b2932899cde41b97"},
};

std::string Transform(const SSH::CipherSpec& spec, const std::string& key, const std::string& iv, bool decrypt,
                const std::string& input)
{
    auto transform = spec.make(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size(),
                               reinterpret_cast<const CryptoPP::byte*>(iv.data()), decrypt);
    std::string output;
    CryptoPP::StringSource(input, true,
                           new CryptoPP::StreamTransformationFilter(*transform, new CryptoPP::StringSink(output),
                                                                    CryptoPP::BlockPaddingSchemeDef::NO_PADDING));
    return output;
}

class CipherVectors : public testing::TestWithParam<CipherVector> {};

TEST_P(CipherVectors, EncryptAndDecryptMatchThePublishedVector)
{
    const CipherVector& v = GetParam();
    const SSH::CipherSpec* spec = SSH::FindCipherSpec(v.cipher);
    ASSERT_NE(spec, nullptr) << v.cipher;
    const std::string key = HexToBytes(v.key);
    const std::string iv = HexToBytes(v.iv);
    EXPECT_EQ(spec->keyLength, key.size()) << v.cipher;
    EXPECT_EQ(spec->ivLength, iv.size()) << v.cipher;
    EXPECT_EQ(BytesToHex(Transform(*spec, key, iv, false, HexToBytes(v.plaintext))), v.ciphertext) << v.source;
    EXPECT_EQ(BytesToHex(Transform(*spec, key, iv, true, HexToBytes(v.ciphertext))), v.plaintext) << v.source;
}

INSTANTIATE_TEST_SUITE_P(Published, CipherVectors, testing::ValuesIn(kVectors));

// The stage keys itself from the exchange: key letter C or D, IV letter A or B by direction; the
// expected keys are known answers computed outside the library (data/derived_keys.py).
TEST(CipherStage, KeyAndIvComeFromTheDirectionsLetters)
{
    CryptoPP::SHA1 hash;
    constexpr char kSecret[] = "0x7766554433221100";
    const CryptoPP::Integer secret(kSecret);
    const CryptoPP::SecByteBlock h(reinterpret_cast<const CryptoPP::byte*>("HHHHHHHHHHHHHHHHHHHH"), 20);
    const CryptoPP::SecByteBlock id(reinterpret_cast<const CryptoPP::byte*>("IIIIIIIIIIIIIIIIIIII"), 20);
    const std::string plaintext(64, 'm');
    struct Case {
        const char* cipher;
        int direction;
        char keyLetter;
        char ivLetter;
    };
    for (const Case& c : {Case{"aes256-cbc", 1, 'C', 'A'}, Case{"aes256-cbc", 2, 'D', 'B'},
                          Case{"3des-cbc", 1, 'C', 'A'}, Case{"twofish-cbc", 2, 'D', 'B'},
                          Case{"twofish256-cbc", 2, 'D', 'B'}, Case{"arcfour", 1, 'C', 'A'}}) {
        const SSH::CipherSpec& spec = *SSH::FindCipherSpec(c.cipher);
        const std::string key = HexToBytes(FindKnownDerivedKey(kSecret, c.keyLetter)->keyHex).substr(0, spec.keyLength);
        const std::string iv = HexToBytes(FindKnownDerivedKey(kSecret, c.ivLetter)->keyHex).substr(0, spec.ivLength);
        const std::string expected = Transform(spec, key, iv, false, plaintext);

        auto* output = new CryptoPP::ByteQueue;
        SSH::Cipher cipher(output);
        cipher.SetAlgorithm(c.cipher, hash, secret, h, id, c.direction, false);
        cipher.Put(reinterpret_cast<const CryptoPP::byte*>(plaintext.data()), plaintext.size());
        EXPECT_EQ(BytesToHex(Drain(*output)), BytesToHex(expected)) << c.cipher << " direction " << c.direction;
        EXPECT_EQ(cipher.BlockSize(), std::string(c.cipher) == "arcfour" ? 1u : spec.ivLength);
    }
}

TEST(CipherStage, PassesDataUnchangedUntilAnAlgorithmIsSet)
{
    CryptoPP::ByteQueue* output = new CryptoPP::ByteQueue;
    SSH::Cipher cipher(output);
    EXPECT_EQ(cipher.BlockSize(), 1u);
    cipher.Put(reinterpret_cast<const CryptoPP::byte*>("plain"), 5);
    EXPECT_EQ(Drain(*output), "plain");
}

TEST(CipherStage, UnknownNameIsRefusedAndTheCurrentCipherKept)
{
    CryptoPP::ByteQueue* output = new CryptoPP::ByteQueue;
    SSH::Cipher cipher(output);
    CryptoPP::SHA1 hash;
    const CryptoPP::SecByteBlock h(20);
    try {
        cipher.SetAlgorithm("aes192-cbc", hash, CryptoPP::Integer(7), h, h, 1, false);
        FAIL();
    } catch (const CryptoPP::InvalidArgument& e) {
        EXPECT_STREQ(e.what(), "SSH::Cipher: unsupported cipher type");
    }
    cipher.Put(reinterpret_cast<const CryptoPP::byte*>("x"), 1);
    EXPECT_EQ(Drain(*output), "x");
}

} // namespace
