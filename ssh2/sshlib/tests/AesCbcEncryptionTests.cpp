// The AES-CBC encryption on the processor's instructions against the crypto library's, byte for
// byte, for both key sizes, over calls of uneven lengths that continue one chain, in place and not;
// and the same encryption with the packet's HMAC-SHA1 computed in the same pass.
#include "ssh2/sshlib/AesCbcEncryption.h"
#include "ssh2/sshlib/HmacSha1Key.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <cryptopp/aes.h>
#include <cryptopp/hmac.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>
#include <cryptopp/simple.h>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class AesCbcAgainstLibrary : public testing::TestWithParam<size_t> {};

TEST_P(AesCbcAgainstLibrary, MatchesAcrossCalls)
{
    if (!SSH::AesCbcEncryption::Available())
        GTEST_SKIP() << "the processor has no AES instructions: the crypto library's encryption is used";
    const size_t keyLength = GetParam();
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::SecByteBlock key(keyLength);
    CryptoPP::byte iv[16];
    rng.GenerateBlock(key, key.size());
    rng.GenerateBlock(iv, sizeof(iv));
    std::vector<CryptoPP::byte> plain(16 * 3000);
    rng.GenerateBlock(plain.data(), plain.size());

    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption expected(key, key.size(), iv);
    std::vector<CryptoPP::byte> want(plain.size());
    expected.ProcessData(want.data(), plain.data(), plain.size());

    SSH::AesCbcEncryption ours(key, key.size(), iv);
    // Block counts per call: one, none, a few, a packet's worth.
    std::vector<CryptoPP::byte> got = SshTest::ProcessInCalls(ours, plain, 16, {1, 0, 3, 2048, 17});
    EXPECT_EQ(got, want);
    EXPECT_THROW(ours.ProcessData(got.data(), plain.data(), 15), CryptoPP::InvalidArgument);
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, AesCbcAgainstLibrary, testing::Values(16, 32));

TEST(AesCbcEncryptionKey, OtherLengthsAreRefused)
{
    const CryptoPP::byte key[24] = {};
    const CryptoPP::byte iv[16] = {};
    EXPECT_THROW(SSH::AesCbcEncryption(key, sizeof(key), iv), CryptoPP::InvalidKeyLength);
}

} // namespace

// The packet encrypted and MACed in one pass against the crypto library's CBC encryption and
// HMAC-SHA1 over the sequence number and the plaintext: packet lengths around the hash's block
// edges (the tail in one or two padded blocks, no full block at all) and a bulk packet, one chain
// over all of them, both key sizes, full and truncated MACs, short and full MAC keys.
class AesCbcEncryptAndSign : public testing::TestWithParam<std::tuple<size_t, unsigned int, size_t>> {};

TEST_P(AesCbcEncryptAndSign, MatchesSeparateEncryptionAndMac)
{
    if (!SSH::AesCbcEncryption::Available() || !SSH::HmacSha1Key::Available())
        GTEST_SKIP() << "the processor lacks AES or SHA instructions: the encryption and the MAC run apart";
    const auto [keyLength, macLength, macKeyLength] = GetParam();
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::SecByteBlock key(keyLength);
    CryptoPP::SecByteBlock macKey(macKeyLength);
    CryptoPP::byte iv[16];
    rng.GenerateBlock(key, key.size());
    rng.GenerateBlock(macKey, macKey.size());
    rng.GenerateBlock(iv, sizeof(iv));

    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption expected(key, key.size(), iv);
    CryptoPP::HMAC<CryptoPP::SHA1> hmac(macKey, macKey.size());
    SSH::AesCbcEncryption ours(key, key.size(), iv);
    const SSH::HmacSha1Key fused(macKey, macKey.size(), macLength);

    const size_t kLengths[] = {16, 32, 48, 64, 96, 112, 128, 160, 32768 + 16, 1024, 48, 16};
    uint32_t sequence = 0xFFFFFFFE;
    for (const size_t length : kLengths) {
        SCOPED_TRACE(length);
        std::vector<CryptoPP::byte> plain(length);
        rng.GenerateBlock(plain.data(), plain.size());

        std::vector<CryptoPP::byte> want(length + 20);
        CryptoPP::byte number[4] = {CryptoPP::byte(sequence >> 24), CryptoPP::byte(sequence >> 16),
                                    CryptoPP::byte(sequence >> 8), CryptoPP::byte(sequence)};
        hmac.Update(number, sizeof(number));
        hmac.Update(plain.data(), plain.size());
        hmac.Final(want.data() + length);
        expected.ProcessData(want.data(), plain.data(), length);
        want.resize(length + macLength);

        std::vector<CryptoPP::byte> got = plain;
        got.resize(length + macLength);
        ours.EncryptAndSign(fused, sequence, got.data(), length, got.data() + length);
        EXPECT_EQ(got, want);
        ++sequence;
    }
    std::vector<CryptoPP::byte> uneven(15 + 20);
    EXPECT_THROW(ours.EncryptAndSign(fused, 0, uneven.data(), 15, uneven.data() + 15), CryptoPP::InvalidArgument);
}

INSTANTIATE_TEST_SUITE_P(KeysAndMacs, AesCbcEncryptAndSign,
                         testing::Combine(testing::Values(16, 32), testing::Values(20u, 12u), testing::Values(20, 16)));
