/*
 * Seals and opens secrets under a text key, checking box sizes, repeated sealing and the refusal
 * of altered boxes. One test then takes a box apart with plain Crypto++ calls, so a change made to
 * sealer and opener alike still shows up as a change of format. The last test checks the built-in
 * keys by size and character range only. The tests share just the constant key text, so their
 * order does not matter.
 */
#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/SecretBox.h"
#include "testsupport/Keys.h"

#include <cryptopp/aes.h>
#include <cryptopp/hmac.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using CryptoPP::SecByteBlock;

using testsupport::Block;
using testsupport::Text;

const std::string kBoxKey = "any key text";

// A box holds a prefix of 18 - n % 15 bytes, the n plaintext bytes, 8 salt bytes and 20 tag bytes.
// 14 bytes give 4 + 14 + 28 = 46, and 15 give 18 + 15 + 28 = 61, so the size tells the plaintext
// length only to within 15.
TEST(SecretBox, LengthGrowsInSteps)
{
    const struct {
        size_t plaintext;
        size_t box;
    } cases[] = {{0, 46}, {1, 46}, {14, 46}, {15, 61}, {29, 61}, {30, 76}, {1000, 46 + 15 * 66}};
    for (const auto& c : cases) {
        const std::string plaintext(c.plaintext, 'p');
        const SecByteBlock box = SealSecret(plaintext, kBoxKey);
        EXPECT_EQ(box.size(), c.box) << c.plaintext;
        EXPECT_EQ(Text(OpenSecret(box, kBoxKey)), plaintext) << c.plaintext;
    }
}

TEST(SecretBox, SealingTwiceGivesDifferentBoxesThatBothOpen)
{
    const SecByteBlock first = SealSecret(std::string("secret"), kBoxKey);
    const SecByteBlock second = SealSecret(std::string("secret"), kBoxKey);
    // Equal secrets under one key must not be recognizable by equal boxes.
    EXPECT_NE(first, second);
    EXPECT_EQ(Text(OpenSecret(first, kBoxKey)), "secret");
    EXPECT_EQ(Text(OpenSecret(second, kBoxKey)), "secret");
}

// Any changed byte (cipher text, salt or tag), a short box or another key is refused alike.
TEST(SecretBox, RefusesTamperedShortAndForeignBoxes)
{
    const SecByteBlock box = SealSecret(std::string("sixteen bytes!!!"), kBoxKey);
    for (size_t i = 0; i < box.size(); ++i) {
        SecByteBlock changed = box;
        changed[i] ^= 0x01;
        // Filled beforehand, so the size check below proves that a refusal empties the output
        // rather than leaving it alone.
        SecByteBlock out = Block("old");
        EXPECT_FALSE(TryOpenSecret(changed, kBoxKey, out)) << "byte " << i;
        EXPECT_EQ(out.size(), 0u);
    }
    const SecByteBlock empty = SealSecret(std::string(), kBoxKey);
    const SecByteBlock cases[] = {
        SecByteBlock(empty.data(), 45),     // one byte short of the smallest box
        SecByteBlock(box.data() + 1, box.size() - 1),
        SecByteBlock(),
    };
    for (const SecByteBlock& c : cases)
        EXPECT_THROW(OpenSecret(c, kBoxKey), CryptoPP::InvalidArgument) << c.size();
    EXPECT_THROW(OpenSecret(box, std::string("another key")), CryptoPP::InvalidArgument);
    // EXPECT_THROW cannot see the message, so the text is checked by hand; FAIL() covers the case
    // that nothing is thrown.
    try {
        OpenSecret(box, EmbeddedKey1());
        FAIL();
    } catch (const CryptoPP::InvalidArgument& e) {
        EXPECT_STREQ(e.what(), "incorrect key");
    }
}

// The layout decoded independently of the opener: prefix nibble, IV from the salt, tag, payload.
TEST(SecretBox, LayoutMatchesTheFormat)
{
    const std::string plaintext = "the plaintext of twenty-nine.";
    const SecByteBlock box = SealSecret(plaintext, kBoxKey);
    ASSERT_EQ(box.size(), 61u);
    // One SHA-256 digest of the key text serves as both the AES-256 key and the HMAC key.
    SecByteBlock k(32);
    CryptoPP::SHA256().CalculateDigest(k, reinterpret_cast<const CryptoPP::byte*>(kBoxKey.data()), kBoxKey.size());
    const CryptoPP::byte* salt = box.data() + box.size() - 28;
    CryptoPP::byte saltHash[32];
    CryptoPP::SHA256().CalculateDigest(saltHash, salt, 8);
    // The IV is not stored: it is the 32-byte hash of the salt, folded to 16 bytes by XOR of its
    // halves.
    CryptoPP::byte iv[16];
    for (int i = 0; i < 16; ++i)
        iv[i] = saltHash[i] ^ saltHash[i + 16];
    CryptoPP::byte tag[20];
    // The tag covers cipher text and salt, here the first 41 of 61 bytes.
    CryptoPP::HMAC<CryptoPP::SHA1>(k, k.size()).CalculateDigest(tag, box.data(), box.size() - 20);
    EXPECT_EQ(SecByteBlock(tag, 20), SecByteBlock(box.data() + box.size() - 20, 20));

    SecByteBlock clear(box.data(), box.size() - 28);
    CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption(k, k.size(), iv).ProcessString(clear, clear.size());
    // 29 % 15 is 14, so the prefix has 4 bytes and the low nibble of its first byte holds 1; the
    // high nibble is left unchecked.
    const size_t prefix = 18 - plaintext.size() % 15;
    EXPECT_EQ(clear[0] & 0x0F, prefix - 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clear.data()) + prefix, clear.size() - prefix), plaintext);
}

TEST(BuiltInKeys, HaveTheirSizesAndDiffer)
{
    EXPECT_EQ(EmbeddedKey1().size(), 50u);
    EXPECT_EQ(EmbeddedKey2().size(), 50u);
    EXPECT_EQ(profilePasswordKey().size(), 52u);
    EXPECT_NE(EmbeddedKey1(), EmbeddedKey2());
    for (const CryptoPP::byte c : profilePasswordKey())
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
}

} // namespace
