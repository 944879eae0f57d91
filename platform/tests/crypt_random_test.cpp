/*
 * Acquires CryptoAPI providers, draws random bytes from one and checks which requests are refused
 * and with which code. One test follows a provider handle through its life: acquired, used,
 * released and rejected afterwards. The other first gets a keyless context, then walks a table in
 * which each row spoils one argument of a good call, so the error code can be tied to that
 * argument.
 */
#include <wincrypt.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// The NTE codes are signed HRESULTs and GetLastError gives an unsigned DWORD; the cast keeps the
// bits and lets both sides compare as one type.
DWORD ErrorOf(HRESULT code) { return static_cast<DWORD>(code); }

TEST(CryptGenRandom, FillsTheBuffer)
{
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    ASSERT_NE(provider, 0u);
    std::array<BYTE, 4096> first{}, second{};
    ASSERT_TRUE(CryptGenRandom(provider, static_cast<DWORD>(first.size()), first.data()));
    ASSERT_TRUE(CryptGenRandom(provider, static_cast<DWORD>(second.size()), second.data()));
    EXPECT_NE(first, second);
    // Every byte value turns up in 4096 random bytes with near certainty; a buffer left partly zero does not.
    EXPECT_GT(std::count(first.begin(), first.end(), BYTE(0)), 0);
    // 4096 / 256 gives 16 zeros on average, so 64 leaves wide room for chance.
    EXPECT_LT(std::count(first.begin(), first.end(), BYTE(0)), 64);
    EXPECT_TRUE(CryptGenRandom(provider, 0, nullptr));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));

    // The variable still holds the released handle's value, as the release took it by value; both
    // calls must refuse it.
    SetLastError(0);
    EXPECT_FALSE(CryptGenRandom(provider, 16, first.data()));
    EXPECT_EQ(GetLastError(), ErrorOf(NTE_BAD_UID));
    EXPECT_FALSE(CryptReleaseContext(provider, 0));
    EXPECT_EQ(GetLastError(), ErrorOf(NTE_BAD_UID));
}

TEST(CryptAcquireContext, OffersOnlyTheKeylessContext)
{
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, u"", PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));

    struct Case {
        const char* what;
        const char* container;
        const char* providerName;
        DWORD type;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {"no verify context", nullptr, nullptr, PROV_RSA_FULL, 0, ErrorOf(NTE_BAD_KEYSET)},
        {"named container", "keys", nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, ErrorOf(NTE_BAD_KEYSET)},
        {"new key set", nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET, ErrorOf(NTE_BAD_FLAGS)},
        {"unknown provider type", nullptr, nullptr, 999, CRYPT_VERIFYCONTEXT, ErrorOf(NTE_PROV_TYPE_NOT_DEF)},
        {"named provider", nullptr, "Other Provider", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, ErrorOf(NTE_KEYSET_NOT_DEF)},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CryptAcquireContextA(&provider, c.container, c.providerName, c.type, c.flags)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_FALSE(CryptAcquireContextA(nullptr, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
}

} // namespace
