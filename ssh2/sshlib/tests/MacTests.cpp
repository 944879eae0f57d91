// The MACs against published vectors, the MAC stage producing and verifying values, the short
// HMAC-SHA1 key of some servers, and key derivation.
#include "ssh2/sshlib/KeyDerivation.h"
#include "ssh2/sshlib/Mac.h"
#include "ssh2/sshlib/tests/TestBytes.h"
#include "ssh2/sshlib/tests/data/KnownDerivedKeys.h"

#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

using namespace SshTest;

namespace {

// One published test vector. The key and the value are hexadecimal, the data is plain text, and
// source is printed when the value differs.
struct MacVector {
    const char* mac;
    const char* source;
    const char* key;
    const char* data; // text
    const char* value;
};

const MacVector kMacVectors[] = {
    {"hmac-sha1", "RFC 2202 section 3, test case 1", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "Hi There",
     "b617318655057264e28bc0b6fb378c8ef146be00"},
    {"hmac-sha1", "RFC 2202 section 3, test case 2", "4a656665", "what do ya want for nothing?",
     "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {"hmac-sha1-96", "RFC 2202 section 3, test case 5 (HMAC-SHA-1-96)", "0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c",
     "Test With Truncation", "4c1a03424b55e07fe7f27be1"},
    {"hmac-md5", "RFC 2202 section 2, test case 1", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "Hi There",
     "9294727a3638bb1c13f48ef8158bfc9d"},
    {"hmac-md5", "RFC 2202 section 2, test case 2", "4a656665", "what do ya want for nothing?",
     "750c783e6ab0b503eaa86e310a5db738"},
    {"hmac-md5-96", "RFC 2202 section 2, test case 5 (HMAC-MD5-96)", "0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c",
     "Test With Truncation", "56461ef2342edc00f9bab995"},
};

class MacVectors : public testing::TestWithParam<MacVector> {};

TEST_P(MacVectors, ValueMatchesThePublishedVector)
{
    const MacVector& v = GetParam();
    // The lookup goes by the negotiated algorithm name, so the vectors cover the name table as
    // well as the MAC behind it.
    const SSH::MacSpec* spec = SSH::FindMacSpec(v.mac);
    ASSERT_NE(spec, nullptr) << v.mac;
    const std::string key = HexToBytes(v.key);
    auto mac = spec->make(reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
    std::string value;
    // The source pumps all its data and the message end in its constructor, so value is complete
    // after this line. The filter uses the MAC by reference, which must outlive the statement.
    CryptoPP::StringSource(v.data, true, new CryptoPP::HashFilter(*mac, new CryptoPP::StringSink(value)));
    EXPECT_EQ(BytesToHex(value), v.value) << v.source;
}

INSTANTIATE_TEST_SUITE_P(Rfc2202, MacVectors, testing::ValuesIn(kMacVectors));

// One key exchange's outputs and a MAC stage pair keyed from them.
class MacStage : public testing::Test {
protected:
    // Everything but the name, the role and the peer's version is fixed, so a producer and a
    // verifier keyed here with the same name and peer share a key.
    void Key(SSH::Mac& mac, const std::string& name, bool generate, const SSH::VersionInfo& peer = {})
    {
        mac.SetAlgorithm(name, m_hash, m_secret, m_exchangeHash, m_sessionId, SSH::DirectionClientToServer, generate,
                         peer);
    }
    // The client-to-server MAC key, from the known answers computed outside the library.
    static CryptoPP::SecByteBlock DerivedMacKey(size_t length)
    {
        const std::string key = HexToBytes(FindKnownDerivedKey(kSecret, 'E')->keyHex);
        // Takes a prefix of the known key, which holds 24 bytes; length must not exceed that.
        return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(key.data()), length);
    }
    // An independent HMAC for the expected values. keyLength may be smaller than the key, which is
    // how the short key of some servers is modelled.
    static std::string HmacSha1(const CryptoPP::SecByteBlock& key, size_t keyLength, const std::string& data)
    {
        CryptoPP::HMAC<CryptoPP::SHA1> hmac(key.data(), keyLength);
        std::string value;
        CryptoPP::StringSource(data, true, new CryptoPP::HashFilter(hmac, new CryptoPP::StringSink(value)));
        return value;
    }

    CryptoPP::SHA1 m_hash;
    // The secret and the two 20-byte strings below must stay equal to the inputs of the known
    // derived keys, or the expected values no longer match.
    static constexpr char kSecret[] = "0x8123456789abcdef0123456789abcdef";
    CryptoPP::Integer m_secret{kSecret};
    CryptoPP::SecByteBlock m_exchangeHash{reinterpret_cast<const CryptoPP::byte*>("exchange-hash-of-20b"), 20};
    CryptoPP::SecByteBlock m_sessionId{reinterpret_cast<const CryptoPP::byte*>("session-id-of-20byte"), 20};
};

TEST_F(MacStage, LengthIsZeroUntilAMacIsNegotiatedAndAfterNone)
{
    SSH::Mac mac;
    EXPECT_EQ(mac.MacLength(), 0u);
    // Before a MAC is negotiated there is nothing to check, and Verified() must not hold that
    // against a packet.
    EXPECT_TRUE(mac.Verified());
    Key(mac, "none", true);
    EXPECT_EQ(mac.MacLength(), 0u);
    // The same object is keyed again, as in a re-exchange, and its length follows the new name: 96
    // bits are 12 bytes.
    Key(mac, "hmac-sha1-96", true);
    EXPECT_EQ(mac.MacLength(), 12u);
    Key(mac, "hmac-md5", true);
    EXPECT_EQ(mac.MacLength(), 16u);
}

TEST_F(MacStage, GeneratedValueVerifiesAndAChangedOneDoesNot)
{
    // The test keeps this pointer to read the value that the producer writes to its attachment.
    auto* generated = new CryptoPP::ByteQueue;
    SSH::Mac producer(generated);
    Key(producer, "hmac-sha1", true);
    producer.Put(reinterpret_cast<const CryptoPP::byte*>("packet"), 6);
    producer.MessageEnd();
    const std::string value = Drain(*generated);
    ASSERT_EQ(value.size(), 20u);
    EXPECT_EQ(value, HmacSha1(DerivedMacKey(20), 20, "packet"));

    SSH::Mac verifier;
    Key(verifier, "hmac-sha1", false);
    // The third pass repeats the good value after a changed one, to show that a failure does not
    // stick and that the verifier restarts with each message.
    for (const bool tamper : {false, true, false}) {
        std::string received = value;
        if (tamper)
            received[19] ^= 1;
        // The verifier expects the received value first and the data after it; the end of the
        // message triggers the comparison.
        verifier.Put(reinterpret_cast<const CryptoPP::byte*>(received.data()), received.size());
        verifier.Put(reinterpret_cast<const CryptoPP::byte*>("packet"), 6);
        verifier.MessageEnd();
        EXPECT_EQ(verifier.Verified(), !tamper);
    }
}

TEST_F(MacStage, OlderServersGetTheShortHmacSha1Key)
{
    struct Case {
        const char* softwareVersion;
        const char* comments;
        size_t keyLength;
    };
    // The rows fix the borders of the rule: 2.3.0 gets 16 bytes but 2.3.1 gets 20, 2.20 must not
    // pass for 2.2, and an old number under another product name keeps the full key.
    const Case cases[] = {
        {"2.3.0", "SSH Secure Shell (non-commercial)", 16},
        {"2.3.1", "SSH Secure Shell (non-commercial)", 20},
        {"2.2", "F-SECURE SSH", 16},
        {"2.1.7", "F-SECURE SSH", 16},
        {"2.0.13", "SSH Secure Shell", 16},
        {"2.20", "SSH Secure Shell", 20},
        {"2.3.0", "OtherSSH", 20},
    };
    for (const Case& c : cases) {
        const SSH::VersionInfo peer("2.0", c.softwareVersion, c.comments, "");
        auto* generated = new CryptoPP::ByteQueue;
        SSH::Mac mac(generated);
        Key(mac, "hmac-sha1", true, peer);
        mac.Put(reinterpret_cast<const CryptoPP::byte*>("data"), 4);
        mac.MessageEnd();
        // The expected value uses the first keyLength bytes of the same 20-byte derived key, so
        // the short key is a truncation and not a separate derivation.
        EXPECT_EQ(Drain(*generated), HmacSha1(DerivedMacKey(20), c.keyLength, "data"))
            << c.softwareVersion << " " << c.comments;
    }
}

TEST_F(MacStage, UnknownNameIsRefused)
{
    SSH::Mac mac;
    EXPECT_THROW(Key(mac, "hmac-sha2-256", true), CryptoPP::InvalidArgument);
    // A refused name leaves the stage as it was, with no MAC in force.
    EXPECT_EQ(mac.MacLength(), 0u);
}

// RFC 4253 section 7.2: K1 = HASH(K || H || letter || session_id), K2 = HASH(K || H || K1), against
// keys computed with Python's hashlib (data/derived_keys.py); one K has its top bit set, so its
// mpint starts with a zero byte.
TEST(DeriveKey, ChainsDigestsUntilTheLengthIsReached)
{
    for (const KnownDerivedKey& known : kKnownDerivedKeys) {
        SCOPED_TRACE(std::string(known.sharedSecret) + " " + known.letter);
        CryptoPP::SHA1 hash;
        const CryptoPP::Integer secret(known.sharedSecret);
        const CryptoPP::SecByteBlock h(reinterpret_cast<const CryptoPP::byte*>(known.exchangeHash), 20);
        const CryptoPP::SecByteBlock id(reinterpret_cast<const CryptoPP::byte*>(known.sessionId), 20);
        const auto hex = [](const CryptoPP::SecByteBlock& key) {
            return BytesToHex(std::string(reinterpret_cast<const char*>(key.data()), key.size()));
        };
        // SHA-1 gives 20 bytes a round, so 24 bytes take all of K1 and the first 4 of K2.
        EXPECT_EQ(hex(SSH::DeriveKey(hash, secret, h, id, known.letter, 24)), known.keyHex) << "two rounds";
        // One round is enough here, and 20 bytes are the first 40 hexadecimal digits of the longer
        // key.
        EXPECT_EQ(hex(SSH::DeriveKey(hash, secret, h, id, known.letter, 20)), std::string(known.keyHex, 40));
    }
}

} // namespace
