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

namespace {

bool SourceServes()
{
    ErrorInfo errors;
    BYTE byte = 0;
    const bool served = DuDarRandom::GenRandom(&byte, 1, errors);
    EXPECT_EQ(errors.errors.size(), served ? 0u : 1u);
    if (!served) {
        EXPECT_EQ(Texts(errors.errors)[0], "DuDarRandom::GenRandom() - not initialized");
    }
    return served;
}

// Every other test of this binary gives the source back, so it starts unused here.
TEST(DuDarRandomUsers, TheLastUserReleasesTheSourceAndALaterOneStartsItAgain)
{
    ASSERT_FALSE(SourceServes());
    DuDarRandom::Release();
    EXPECT_FALSE(SourceServes()) << "a release without a user changes nothing";
    {
        DuDarRandomScope outer;
        {
            DuDarRandomScope inner;
            EXPECT_TRUE(SourceServes());
        }
        EXPECT_TRUE(SourceServes()) << "one user is left";
    }
    EXPECT_FALSE(SourceServes());
    DuDarRandomScope again;
    EXPECT_TRUE(SourceServes());
}

TEST(DuDarRandomUsers, TheStartFailureSaysWhatInitCollected)
{
    ErrorInfo errors;
    errors.AddError("DuDarRandom::Init() - CryptAcquireContext() failed");
    errors.AddError("second");
    const DuDarRandomException failure(errors);
    const std::string expected = "DuDarRandom::Init() failed with the following error info:\n"
                                 "[Error] DuDarRandom::Init() - CryptAcquireContext() failed\n[Error] second";
    EXPECT_EQ(std::string(failure.what()), expected);
    const DuDarRandomException copy(failure);
    EXPECT_EQ(std::string(copy.what()), expected);
}

} // namespace
