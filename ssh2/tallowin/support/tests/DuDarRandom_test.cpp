/*
 * Covers the shared random source and the wiping of secrets that is done with it. The first tests
 * run under a fixture and check that buffers are filled and that shrinking vectors overwrite the
 * bytes they drop. The later ones manage the users of the source themselves, because they check
 * when it starts, when it stops and how a failed start is reported.
 */
#include "ssh2/tallowin/support/CodePageText.h"
#include "testsupport/editor/SecretFixture.h"

namespace {

using DuDarRandomTest = RandomSourceTest;

TEST_F(DuDarRandomTest, FillsBuffersAndWipes)
{
    ErrorInfo errors;
    // A request for zero bytes succeeds, even with a null buffer.
    EXPECT_TRUE(DuDarRandom::GenRandom(nullptr, 0, errors));
    std::vector<BYTE> a(32, 0), b(32, 0);
    ASSERT_TRUE(DuDarRandom::GenRandom(a.data(), 32, errors));
    ASSERT_TRUE(DuDarRandom::GenRandom(b.data(), 32, errors));
    // Two equal draws of 32 random bytes are too unlikely to make this test fail by chance.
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
    // Taken before the shrink to look at the 12 dropped bytes afterwards, which counts on resize
    // keeping the same storage.
    const BYTE* data = block.plain.begin();
    block.plain.resize(4);
    EXPECT_NE(std::vector<BYTE>(data + 4, data + 16), std::vector<BYTE>(12, 'k'));
}

// A secret typed as wide text, in its code page: its bytes wipe what they give up too.
TEST_F(DuDarRandomTest, SecretTextBytesWipeWhatTheyGiveUp)
{
    datavect<char> bytes;
    ASSERT_EQ(WideToSecretBytes(u"p\u00e4ssw\u00f6rd!", 65001, bytes), 0u);
    const std::string plaintext = "p\xC3\xA4ssw\xC3\xB6rd!";
    ASSERT_EQ(std::string(bytes.begin(), bytes.end()), plaintext);
    const char* data = bytes.begin();
    bytes.resize(1);
    // The first byte stays in use; the other ten must no longer spell the rest of the password.
    EXPECT_NE(std::string(data + 1, data + plaintext.size()), plaintext.substr(1));
}

} // namespace

namespace {

// Probes the source by asking for one byte, and checks on the way that a refusal adds exactly one
// error and a success none.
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
        // The source starting here also shows that the surplus release above did not push the user
        // count below zero.
        DuDarRandomScope outer;
        {
            DuDarRandomScope inner;
            EXPECT_TRUE(SourceServes());
        }
        EXPECT_TRUE(SourceServes()) << "one user is left";
    }
    EXPECT_FALSE(SourceServes());
    // After the last user has gone, a new one must be able to start the source again.
    DuDarRandomScope again;
    EXPECT_TRUE(SourceServes());
}

TEST(DuDarRandomUsers, TheStartFailureSaysWhatInitCollected)
{
    ErrorInfo errors;
    errors.AddError("DuDarRandom::Init() - CryptAcquireContext() failed");
    errors.AddError("second");
    const DuDarRandomException failure(errors);
    // A heading line, then one "[Error]" line per collected error in the order added, with no line
    // break at the end.
    const std::string expected = "DuDarRandom::Init() failed with the following error info:\n"
                                 "[Error] DuDarRandom::Init() - CryptAcquireContext() failed\n[Error] second";
    EXPECT_EQ(std::string(failure.what()), expected);
    // Exceptions may be copied while they are thrown, so the copy must carry the full text too.
    const DuDarRandomException copy(failure);
    EXPECT_EQ(std::string(copy.what()), expected);
}

} // namespace
