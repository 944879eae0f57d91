#include "ssh2/tallowin/support/tests/SecretFixture.h"

namespace {

using DuDarRandomTest = RandomSourceTest;

TEST_F(DuDarRandomTest, FillsBuffersAndWipes)
{
    ErrorInfo errors;
    EXPECT_TRUE(DuDarRandom::GenRandom(nullptr, 0, errors));
    std::vector<BYTE> a(32, 0), b(32, 0);
    ASSERT_TRUE(DuDarRandom::GenRandom(a.data(), 32, errors));
    ASSERT_TRUE(DuDarRandom::GenRandom(b.data(), 32, errors));
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::vector<BYTE>(32, 0));

    std::vector<BYTE> secret(32, 'k');
    WipeWithRandom(secret.data(), 32);
    EXPECT_NE(secret, std::vector<BYTE>(32, 'k'));
    EXPECT_EQ(errors.errors.size(), 0u);
}

// Shrinking or freeing a secret vector overwrites what it gives up.
TEST_F(DuDarRandomTest, SecretVectorsWipeWhatTheyGiveUp)
{
    FixedKeyBlock block;
    SetBytes(block.plain, std::vector<BYTE>(16, 'k'));
    const BYTE* data = block.plain.begin();
    block.plain.resize(4);
    EXPECT_NE(std::vector<BYTE>(data + 4, data + 16), std::vector<BYTE>(12, 'k'));
}

} // namespace
