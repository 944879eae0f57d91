/*
 * Checks how a password is stored for later comparison without being recoverable: a random salt
 * followed by a tag from two nested HMACs. The expected tag is rebuilt with Crypto++ from the salt
 * that Derive stored, and ComputeTag must reach the same value.
 */
#include "ssh2/tallowin/support/IrreversiblePassword.h"
#include "testsupport/editor/SecretFixture.h"

#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

namespace {

class TestPassword : public IrreversiblePassword {
public:
    const BYTE* Key() const override { return kTestMacKey; }
};

using IrreversiblePasswordTest = RandomSourceTest;

TEST_F(IrreversiblePasswordTest, StoredFormIsSaltAndDoubleHmac)
{
    const BYTE password[] = {'h', 'u', 'n', 't', 'e', 'r', '2'};
    TestPassword stored;
    ErrorInfo errors;
    ASSERT_TRUE(stored.Derive(password, sizeof password, errors));
    // 16 bytes of salt and then the 20-byte HMAC-SHA1 tag.
    ASSERT_EQ(stored.buffer.size(), 36u);

    BYTE inner[20], tag[20];
    // The salt is the key of the inner HMAC over the password; the outer one uses the fixed key
    // over the inner result.
    CryptoPP::HMAC<CryptoPP::SHA1>(stored.buffer.begin(), 16).CalculateDigest(inner, password, sizeof password);
    CryptoPP::HMAC<CryptoPP::SHA1>(kTestMacKey, 16).CalculateDigest(tag, inner, 20);
    EXPECT_EQ(std::vector<BYTE>(stored.buffer.begin() + 16, stored.buffer.end()), std::vector<BYTE>(tag, tag + 20));

    BYTE recomputed[20];
    IrreversiblePassword::ComputeTag(kTestMacKey, stored.buffer.begin(), password, sizeof password, recomputed);
    EXPECT_EQ(std::vector<BYTE>(recomputed, recomputed + 20), std::vector<BYTE>(tag, tag + 20));
}

TEST_F(IrreversiblePasswordTest, SamePasswordGivesNewSaltAndTag)
{
    const BYTE password[] = {'p'};
    TestPassword first, second;
    ErrorInfo errors;
    ASSERT_TRUE(first.Derive(password, 1, errors));
    ASSERT_TRUE(second.Derive(password, 1, errors));
    EXPECT_NE(Contents(first.buffer), Contents(second.buffer));
    TestPassword empty;
    // An empty password may be passed as null and still gets a full salt and tag.
    ASSERT_TRUE(empty.Derive(nullptr, 0, errors));
    EXPECT_EQ(empty.buffer.size(), 36u);
}

} // namespace
