/*
 * Tests an encrypted block that draws its own random keys instead of using fixed ones. The keys
 * must exist before anything is encrypted, are generated once per object and travel with Assign,
 * so that a copy can decrypt by itself.
 */
#include "foundation/KeyedCryptBlock.h"
#include "testsupport/editor/SecretFixture.h"

#include <cstring>

namespace {

using KeyedCryptBlockTest = RandomSourceTest;

TEST_F(KeyedCryptBlockTest, KeysAreDrawnOnceAndDifferPerObject)
{
    KeyedCryptBlock a, b;
    const BYTE zero[16] = {};
    // Before GenerateKeys the cipher key is all zeros.
    EXPECT_EQ(std::memcmp(a.CipherKey(), zero, 16), 0);
    ErrorInfo errors;
    ASSERT_TRUE(a.GenerateKeys(errors));
    ASSERT_TRUE(b.GenerateKeys(errors));
    EXPECT_NE(std::memcmp(a.CipherKey(), zero, 16), 0);
    EXPECT_NE(std::memcmp(a.CipherKey(), a.MacKey(), 16), 0);
    EXPECT_NE(std::memcmp(a.CipherKey(), b.CipherKey(), 16), 0);

    BYTE before[16];
    std::memcpy(before, a.CipherKey(), 16);
    // New keys would make data encrypted under the old ones unreadable, so a second call changes
    // nothing and adds a warning, not an error.
    EXPECT_FALSE(a.GenerateKeys(errors));
    EXPECT_EQ(Texts(errors.warnings), std::vector<std::string>{"Keys already generated"});
    EXPECT_EQ(errors.errors.size(), 0u);
    EXPECT_EQ(std::memcmp(a.CipherKey(), before, 16), 0);
}

TEST_F(KeyedCryptBlockTest, ACopyDecryptsOnItsOwnAndOthersCannot)
{
    KeyedCryptBlock original, stranger;
    ErrorInfo errors;
    ASSERT_TRUE(original.GenerateKeys(errors));
    ASSERT_TRUE(stranger.GenerateKeys(errors));
    SetBytes(original.plain, {'s', '3', 'c'});
    ASSERT_TRUE(original.SetCryptFromPlain(errors));

    // Never generates keys itself; those it decrypts with come from Assign.
    KeyedCryptBlock copy;
    ASSERT_TRUE(copy.Assign(original));
    ASSERT_TRUE(copy.SetPlainFromCrypt(errors));
    EXPECT_EQ(Contents(copy.plain), (std::vector<BYTE>{'s', '3', 'c'}));
    EXPECT_FALSE(copy.GenerateKeys(errors));  // the flag came along

    // Takes over only the ciphertext and keeps its own keys, so the tag cannot match.
    stranger.encrypted = original.encrypted;
    EXPECT_FALSE(stranger.ValidateCrypt());
}

TEST_F(KeyedCryptBlockTest, FailedBlockRefusesToGenerate)
{
    KeyedCryptBlock block;
    block.m_allocFailure = 16;
    ErrorInfo errors;
    EXPECT_FALSE(block.GenerateKeys(errors));
    EXPECT_EQ(Texts(errors.errors), std::vector<std::string>{"Allocation failed"});
}

} // namespace
