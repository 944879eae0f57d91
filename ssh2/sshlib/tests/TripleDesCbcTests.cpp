// The triple-DES CBC transformation against the crypto library's, byte for byte, in both
// directions, over calls of uneven lengths that continue one chain (single blocks and runs of
// blocks decrypted side by side, with the blocks left over), in place and not.
#include "ssh2/sshlib/TripleDesCbc.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <cryptopp/des.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TripleDesCbcAgainstLibrary : public testing::TestWithParam<bool> {};

TEST_P(TripleDesCbcAgainstLibrary, MatchesAcrossCalls)
{
    const bool decrypt = GetParam();
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::byte key[24];
    CryptoPP::byte iv[8];
    rng.GenerateBlock(key, sizeof(key));
    rng.GenerateBlock(iv, sizeof(iv));
    std::vector<CryptoPP::byte> input(8 * 5000);
    rng.GenerateBlock(input.data(), input.size());

    std::unique_ptr<CryptoPP::StreamTransformation> expected;
    if (decrypt)
        expected = std::make_unique<CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Decryption>(key, sizeof(key), iv);
    else
        expected = std::make_unique<CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Encryption>(key, sizeof(key), iv);
    std::vector<CryptoPP::byte> want(input.size());
    expected->ProcessData(want.data(), input.data(), input.size());

    SSH::TripleDesCbc ours(key, sizeof(key), iv, decrypt);
    EXPECT_EQ(ours.IsForwardTransformation(), !decrypt);
    // Block counts per call: one, none, runs around the side-by-side width, a packet's worth.
    std::vector<CryptoPP::byte> got = SshTest::ProcessInCalls(ours, input, 8, {1, 0, 3, 4, 5, 7, 8, 4096, 9, 2});
    EXPECT_EQ(got, want);
    EXPECT_THROW(ours.ProcessData(got.data(), input.data(), 7), CryptoPP::InvalidArgument);
}

INSTANTIATE_TEST_SUITE_P(Directions, TripleDesCbcAgainstLibrary, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Decrypt" : "Encrypt"; });

TEST(TripleDesCbcKey, OtherLengthsAreRefused)
{
    const CryptoPP::byte key[32] = {};
    const CryptoPP::byte iv[8] = {};
    for (const size_t length : {8, 16, 32})
        EXPECT_THROW(SSH::TripleDesCbc(key, length, iv, false), CryptoPP::InvalidKeyLength) << length;
}

} // namespace
