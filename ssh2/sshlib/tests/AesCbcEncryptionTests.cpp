// The AES-CBC encryption on the processor's instructions against the crypto library's, byte for
// byte, for both key sizes, over calls of uneven lengths that continue one chain, in place and not.
#include "ssh2/sshlib/AesCbcEncryption.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/simple.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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
    std::vector<CryptoPP::byte> got = plain;
    // Block counts per call: one, none, a few, a packet's worth; alternately in place and not.
    const size_t kBlocks[] = {1, 0, 3, 2048, 17};
    size_t offset = 0;
    bool inPlace = true;
    for (size_t i = 0; offset < plain.size(); ++i, inPlace = !inPlace) {
        const size_t length = std::min(kBlocks[i % std::size(kBlocks)] * 16, plain.size() - offset);
        if (inPlace)
            ours.ProcessData(got.data() + offset, got.data() + offset, length);
        else
            ours.ProcessData(got.data() + offset, plain.data() + offset, length);
        offset += length;
    }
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
