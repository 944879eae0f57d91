/*
 * Checks what is derived from a public key blob, namely algorithm, size and the two fingerprints,
 * and the text encoding behind one of them. Keys made by ssh-keygen supply reference values, while
 * blobs built by hand reach the limits of the parser. GetInfo parses the blob, throws on a bad one
 * and otherwise returns cached information that has to follow each change of the blob. The last
 * test runs the encoding on its own, both in one call and as a Crypto++ filter fed byte by byte.
 */
#include "testsupport/clientcfg/ClientKeys.h"

#include "clientcfg/SshKeypair.h"
#include "clientcfg/SshPublicKey.h"
#include "foundation/BubbleBabble.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using testsupport::Block;
using keytest::String;

// Turns the outcome of GetInfo into text, so that a key which parses when it should not shows up
// as "no error" in the comparison.
std::string KeyFormatText(const SshPublicKey& key)
{
    try {
        key.GetInfo();
    } catch (const CryptoPP::InvalidDataFormat& e) {
        return e.what();
    }
    return "no error";
}

SshPublicKey KeyOf(const std::string& blob)
{
    SshPublicKey key;
    key.SetBlob(Block(blob));
    return key;
}

// The second field of the first line of the key tool's fingerprint output ("MD5:" dropped).
std::string FingerprintField(const std::string& output)
{
    std::istringstream line(output);
    std::string bits, field;
    line >> bits >> field;
    // Only a prefix at the very start is removed; the bubble babble output has none and is
    // returned as it is.
    return field.rfind("MD5:", 0) == 0 ? field.substr(4) : field;
}

// Both fingerprints and the size against the key tool's own, for the two algorithms.
TEST(SshPublicKey, MatchesTheKeyToolsFingerprints)
{
    const struct {
        const char* type;
        const char* algorithm;
        DWORD bits;
    } cases[] = {{"rsa", "ssh-rsa", 1024}, {"dsa", "ssh-dss", 1024}};
    for (const auto& c : cases) {
        const std::string path = keytest::MakeKey(c.type, std::string("fp_") + c.type);
        SshPublicKey key;
        key.SetBlob(testsupport::OneLineBlob(testsupport::ReadFile(path + ".pub")));
        const SshPublicKeyInfo* info = key.GetInfo();
        EXPECT_EQ(info->algorithm, c.algorithm);
        EXPECT_EQ(info->sizeInBits, c.bits);
        EXPECT_EQ(info->md5Fingerprint, FingerprintField(keytest::Run("ssh-keygen -l -E md5 -f " + path + ".pub")));
        EXPECT_EQ(info->bubbleBabble, FingerprintField(keytest::Run("ssh-keygen -B -f " + path + ".pub")));
        // An MD5 digest has 16 bytes: 32 hex digits and 15 colons make 47 characters. The other
        // text has 11 groups of five letters joined by 10 hyphens, 65 in all, as a 20-byte digest
        // gives.
        EXPECT_EQ(info->md5Fingerprint.size(), 47u);
        EXPECT_EQ(info->bubbleBabble.size(), 65u);
        EXPECT_EQ(key.GetMd5Fingerprint(), info->md5Fingerprint);
        EXPECT_EQ(key.GetBubbleBabble(), info->bubbleBabble);
    }
}

TEST(SshPublicKey, ReadsOnlyTheFieldsThatGiveTheSize)
{
    // The number has 128 bytes and its top bit is set, hence 1024 bits. The zero byte put in front
    // keeps it positive and must not count towards the size.
    const std::string p = std::string(1, '\x80') + std::string(127, '\x01');  // 1024-bit after the sign byte
    // The blob ends after p, without the other DSA numbers, and still gives a size.
    const std::string dssOnlyP = String("ssh-dss") + String(std::string(1, '\0') + p);
    EXPECT_EQ(KeyOf(dssOnlyP).GetInfo()->sizeInBits, 1024u);

    const std::string rsa = String("ssh-rsa") + String("\x01\x00\x01") + String(std::string(1, '\0') + p);
    // Bytes after n do not disturb the size, but both fingerprints cover the whole blob and
    // therefore change.
    const SshPublicKey trailing = KeyOf(rsa + "extra");
    EXPECT_EQ(trailing.GetInfo()->sizeInBits, 1024u);
    EXPECT_NE(trailing.GetMd5Fingerprint(), KeyOf(rsa).GetMd5Fingerprint());
    EXPECT_NE(trailing.GetBubbleBabble(), KeyOf(rsa).GetBubbleBabble());

    // Algorithm names are compared with case, so "SSH-RSA" is unsupported. Losing the last byte of
    // n is enough for a failure, since its length then runs past the end.
    const struct {
        std::string blob;
        const char* text;
    } failures[] = {
        {"", "insufficient data for key blob"},
        {rsa.substr(0, rsa.size() - 1), "insufficient data for key blob"},  // cut inside n
        {String("ssh-rsa") + String("\x01\x00\x01"), "insufficient data for key blob"},
        {String("ssh-ed25519") + String("k"), "unsupported public key algorithm"},
        {String("SSH-RSA") + String("\x01") + String("\x01"), "unsupported public key algorithm"},
    };
    for (const auto& f : failures) {
        const SshPublicKey key = KeyOf(f.blob);
        EXPECT_EQ(KeyFormatText(key), f.text) << f.blob.size();
        // IsValid reports the same bad blob as false where GetInfo throws.
        EXPECT_FALSE(key.IsValid());
    }
}

TEST(SshPublicKey, InformationFollowsTheBlob)
{
    const SshKeypair empty;
    EXPECT_FALSE(empty.IsValid());

    const std::string rsaPath = keytest::MakeKey("rsa", "info_rsa");
    const std::string dsaPath = keytest::MakeKey("dsa", "info_dsa");
    SshKeypair keypair;
    keypair.publicKeyBlob = testsupport::OneLineBlob(testsupport::ReadFile(rsaPath + ".pub"));
    const SshPublicKeyInfo* first = keypair.GetInfo();
    // Equal pointers show that the second call did not build new information.
    EXPECT_EQ(keypair.GetInfo(), first);  // unchanged key, cached information
    EXPECT_EQ(first->algorithm, "ssh-rsa");

    SshKeypair other;
    other.publicKeyBlob = testsupport::OneLineBlob(testsupport::ReadFile(dsaPath + ".pub"));
    // The cached information describes the RSA key at this point, so Assign must not let it answer
    // for the DSA blob.
    keypair.Assign(other);
    EXPECT_EQ(keypair.GetAlgorithm(), "ssh-dss");

    // A failed parse keeps the information of the last good blob.
    keypair.publicKeyBlob = Block("bad");
    EXPECT_THROW(keypair.GetInfo(), CryptoPP::InvalidDataFormat);
    // The good blob returns after the failure, and the keypair must answer for it again instead of
    // staying in error.
    keypair.publicKeyBlob = other.publicKeyBlob;
    EXPECT_EQ(keypair.GetAlgorithm(), "ssh-dss");
}

// Published vectors of the encoding; the filter gives the same text for bytes fed one at a time.
TEST(BubbleBabble, PublishedVectorsWholeAndBytewise)
{
    const struct {
        const char* input;
        const char* text;
    } vectors[] = {
        {"", "xexax"},
        {"1234567890", "xesef-disof-gytuf-katof-movif-baxux"},
        {"Pineapple", "xigak-nyryk-humil-bosek-sonax"},
    };
    for (const auto& v : vectors) {
        const std::string input = v.input;
        EXPECT_EQ(BubbleBabbleEncode(reinterpret_cast<const unsigned char*>(input.data()), input.size()), v.text);
        std::string text;
        // The encoder owns the attached sink, as Crypto++ filters do, while the sink only refers
        // to the string, so text must outlive the encoder.
        BubbleBabbleEncoder encoder(new CryptoPP::StringSink(text));
        size_t lettersAfterEachByte = 1;
        for (const char c : input) {
            encoder.Put(reinterpret_cast<const CryptoPP::byte*>(&c), 1);
            lettersAfterEachByte = text.size();
        }
        if (input.size() >= 2) {
            // One opening letter is followed by six characters for each completed pair. Ten bytes
            // give 31 characters so far; nine bytes give 25, as the odd last byte waits for
            // MessageEnd.
            EXPECT_EQ(lettersAfterEachByte, 1 + 6 * (input.size() / 2));  // letters come as each pair completes
        }
        // The closing part is written only here: "Pineapple" grows from 25 characters to its full
        // 29.
        encoder.MessageEnd();
        EXPECT_EQ(text, v.text);
    }
}

} // namespace
