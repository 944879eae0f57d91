// Host-key signature verification over keys and signatures made here.
#include "ssh2/sshlib/Signature.h"
#include "ssh2/sshlib/Wire.h"
#include "ssh2/sshlib/tests/TestBytes.h"

#include <cryptopp/osrng.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace SshTest;

namespace {

// Runs the writer against an empty queue and returns the bytes it produced, so a test can build a
// blob field by field.
std::string Encode(const std::function<void(CryptoPP::BufferedTransformation&)>& write)
{
    CryptoPP::ByteQueue queue;
    write(queue);
    return Drain(queue);
}

// Holds one DSA and one RSA key with their SSH public blobs and raw signatures over kData. The
// tests share them, so a test that needs a damaged value must alter a copy.
class SignatureFixture : public testing::Test {
protected:
    // Runs once before the first test of the suite, because generating keys for each test would be
    // slow.
    static void SetUpTestSuite()
    {
        CryptoPP::AutoSeededRandomPool rng;
        s_dsa.GenerateRandomWithKeySize(rng, 1024);
        s_rsa.GenerateRandomWithKeySize(rng, 1024);
        const auto& group = s_dsa.GetGroupParameters();
        CryptoPP::Integer y;
        // The private key holds the exponent x, but the public blob needs y = g^x mod p, which is
        // computed here.
        group.ExponentiateBase(s_dsa.GetPrivateExponent()).swap(y);
        // SSH fixes the order of the numbers as p, q, g, y; for the RSA blob below it is the
        // exponent before the modulus.
        s_dsaBlob = Encode([&](auto& q) {
            SSH::WriteString(q, "ssh-dss");
            SSH::WriteMpint(q, group.GetModulus());
            SSH::WriteMpint(q, group.GetSubgroupOrder());
            SSH::WriteMpint(q, group.GetGenerator());
            SSH::WriteMpint(q, y);
        });
        s_rsaBlob = Encode([&](auto& q) {
            SSH::WriteString(q, "ssh-rsa");
            SSH::WriteMpint(q, s_rsa.GetPublicExponent());
            SSH::WriteMpint(q, s_rsa.GetModulus());
        });
        CryptoPP::DSA::Signer dsaSigner(s_dsa);
        CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA1>::Signer rsaSigner(s_rsa);
        // The true makes the source push all its data through the signer at once, so the signature
        // is complete when the statement ends.
        CryptoPP::StringSource(kData, true,
                               new CryptoPP::SignerFilter(rng, dsaSigner, new CryptoPP::StringSink(s_dsaRaw)));
        CryptoPP::StringSource(kData, true,
                               new CryptoPP::SignerFilter(rng, rsaSigner, new CryptoPP::StringSink(s_rsaRaw)));
    }

    // Builds SSH's signature form, two length-prefixed strings: the algorithm name and the raw
    // signature.
    static std::string Framed(const std::string& name, const std::string& raw)
    {
        return Encode([&](auto& q) {
            SSH::WriteString(q, name);
            SSH::WriteString(q, raw);
        });
    }

    static bool Verify(const std::string& key, const std::string& data, const std::string& signature)
    {
        auto bytes = [](const std::string& s) { return reinterpret_cast<const CryptoPP::byte*>(s.data()); };
        return SSH::VerifySignature(bytes(key), key.size(), bytes(data), data.size(), bytes(signature),
                                    signature.size());
    }

    // Merely bytes to sign: the text is 31 characters long, whatever it says, and the verifier
    // receives its actual length.
    static constexpr char kData[] = "exchange hash H of twenty bytes";
    static inline CryptoPP::DSA::PrivateKey s_dsa;
    static inline CryptoPP::RSA::PrivateKey s_rsa;
    static inline std::string s_dsaBlob, s_rsaBlob, s_dsaRaw, s_rsaRaw;
};

TEST_F(SignatureFixture, ValidSignaturesVerifyAndChangedDataDoesNot)
{
    // A 1024-bit DSA key made here has a 160-bit q, so r and s take 20 bytes each. The cut to 39
    // bytes in the next test relies on this size.
    ASSERT_EQ(s_dsaRaw.size(), 40u);
    EXPECT_TRUE(Verify(s_dsaBlob, kData, Framed("ssh-dss", s_dsaRaw)));
    EXPECT_TRUE(Verify(s_dsaBlob, kData, s_dsaRaw)) << "raw r and s without framing";
    EXPECT_TRUE(Verify(s_rsaBlob, kData, Framed("ssh-rsa", s_rsaRaw)));
    EXPECT_TRUE(Verify(s_rsaBlob, kData, Framed("ssh-rsa", s_rsaRaw) + "trailing")) << "leftover bytes ignored";
    EXPECT_FALSE(Verify(s_dsaBlob, "other data", Framed("ssh-dss", s_dsaRaw)));
    EXPECT_FALSE(Verify(s_rsaBlob, "other data", Framed("ssh-rsa", s_rsaRaw)));
    std::string flipped = s_rsaRaw;
    // Flips a single bit, leaving length and framing valid, so that only the RSA computation can
    // reject it.
    flipped[10] ^= 0x40;
    EXPECT_FALSE(Verify(s_rsaBlob, kData, Framed("ssh-rsa", flipped)));
}

TEST_F(SignatureFixture, MismatchedUnknownOrDamagedBlobsGiveFalse)
{
    // The raw bytes are valid for the key here; the name in the frame alone must cause the
    // refusal.
    EXPECT_FALSE(Verify(s_dsaBlob, kData, Framed("ssh-rsa", s_dsaRaw)));
    EXPECT_FALSE(Verify(s_rsaBlob, kData, Framed("ssh-dss", s_rsaRaw)));
    EXPECT_FALSE(Verify(s_rsaBlob, kData, s_rsaRaw)) << "no unframed RSA form";
    const std::string ecdsa = Encode([](auto& q) {
        SSH::WriteString(q, "ecdsa-sha2-nistp256");
        SSH::WriteString(q, "nistp256");
    });
    EXPECT_FALSE(Verify(ecdsa, kData, Framed("ecdsa-sha2-nistp256", s_dsaRaw)));
    // The cuts hit different places: 0 leaves nothing, 3 ends inside the first 4-byte length, 11
    // ends right after the name (4 + 7 bytes) with no numbers following, and the last one loses a
    // single byte of y.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{11}, s_dsaBlob.size() / 2, s_dsaBlob.size() - 1})
        EXPECT_FALSE(Verify(s_dsaBlob.substr(0, cut), kData, Framed("ssh-dss", s_dsaRaw))) << cut;
    const std::string framed = Framed("ssh-rsa", s_rsaRaw);
    // Five bytes hold the name's length and one letter of the name; the last cut leaves the raw
    // signature one byte short of its stated length.
    for (size_t cut : {size_t{0}, size_t{5}, framed.size() - 1})
        EXPECT_FALSE(Verify(s_rsaBlob, kData, framed.substr(0, cut))) << cut;
    EXPECT_FALSE(Verify(s_dsaBlob, kData, Framed("ssh-dss", s_dsaRaw.substr(0, 39))));
    EXPECT_FALSE(Verify(s_dsaBlob, kData, ""));
}

// With a 60,000-bit q and s = 2 the exponents are as large as q: without the size limit this
// one verification takes minutes.
TEST_F(SignatureFixture, KeyNumbersAboveTheLimitAreRefusedWithoutComputing)
{
    const CryptoPP::Integer q = CryptoPP::Integer::Power2(60000) + 1;
    const std::string key = Encode([&](auto& out) {
        SSH::WriteString(out, "ssh-dss");
        SSH::WriteMpint(out, CryptoPP::Integer::Power2(60001) + 3);
        SSH::WriteMpint(out, q);
        SSH::WriteMpint(out, CryptoPP::Integer(2));
        SSH::WriteMpint(out, CryptoPP::Integer(3));
    });
    // r and s are each as wide as q: 60001 bits need 7501 bytes, so the signature has 15002.
    // Setting bytes 7500 and 15001 gives r = 1 and s = 2, both nonzero and below q, so a plain
    // range check would let them through.
    std::string signature(2 * q.ByteCount(), '\0');
    signature[q.ByteCount() - 1] = 1;
    signature.back() = 2;
    // On a thread of its own, so that a verification that computes fails at the limit instead of
    // holding the run for minutes.
    auto verified = std::make_shared<std::promise<bool>>();
    std::future<bool> result = verified->get_future();
    // The detached thread may outlive the test, so it captures copies and shares ownership of the
    // promise. A future from std::async would instead block in its destructor until the
    // computation ended.
    std::thread([=] { verified->set_value(Verify(key, kData, signature)); }).detach();
    // Must be an ASSERT: going on to get() without a result would block until the thread finished.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the verification computes";
    EXPECT_FALSE(result.get());
}

// With both keys present the DSA key wins; with neither, the name is empty and constructing the
// signer is still allowed.
TEST(Signer, NamesTheDsaKeyFirst)
{
    CryptoPP::DSA::PrivateKey dsa;
    CryptoPP::RSA::PrivateKey rsa;
    EXPECT_EQ(SSH::Signer(&dsa, &rsa).AlgorithmName(), "ssh-dss");
    EXPECT_EQ(SSH::Signer(nullptr, &rsa).AlgorithmName(), "ssh-rsa");
    EXPECT_EQ(SSH::Signer(nullptr, nullptr).AlgorithmName(), "");
}

} // namespace
