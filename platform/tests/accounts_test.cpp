// The account functions against the real user and host.
#include <windows.h>

#include "kernel_test_support.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Uses the effective user, which differs from the real one in a set-user-ID process.
std::string RealUserName() { return getpwuid(geteuid())->pw_name; }

std::string RealComputerName()
{
    char host[256] = {};
    // One byte of the zeroed array is held back, so the text stays terminated even if a long host
    // name is cut.
    gethostname(host, sizeof host - 1);
    // Keeps what precedes the first dot, or the whole name when there is none: "box.lan" gives
    // "box", which the loop below turns into "BOX".
    std::string name(host, std::string(host).find_first_of('.') == std::string::npos ? std::string(host).size()
                                                                                     : std::string(host).find('.'));
    for (auto& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.substr(0, MAX_COMPUTERNAME_LENGTH);
}

TEST(AccountsTest, UserNameCountsTheTerminatorAndReportsTheSizeNeeded)
{
    const std::string expected = RealUserName();
    char name[UNLEN + 1];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetUserNameA(name, &size));
    EXPECT_EQ(name, expected);
    // On success the size includes the terminator, so a five-letter name reports 6.
    EXPECT_EQ(size, expected.size() + 1);

    DWORD small = static_cast<DWORD>(expected.size()); // no room for the terminator
    EXPECT_FALSE(GetUserNameA(name, &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The failing call returns the size needed through the same variable, which went in one too
    // small.
    EXPECT_EQ(small, expected.size() + 1);

    WCHAR wide[UNLEN + 1];
    size = UNLEN + 1;
    ASSERT_TRUE(GetUserNameW(wide, &size));
    // Copying bytes straight into UTF-16 units is a valid expectation only for an ASCII user name.
    EXPECT_EQ(std::u16string(wide), std::u16string(expected.begin(), expected.end()));
}

TEST(AccountsTest, ComputerNameIsTheHostsFirstLabelInUpperCase)
{
    const std::string expected = RealComputerName();
    char name[25];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_EQ(name, expected);
    // Unlike GetUserNameA, success counts the characters without the terminator, while the failure
    // below counts it: a five-letter name gives 5, then 6. The error code differs from that of
    // GetUserNameA too.
    EXPECT_EQ(size, expected.size());

    DWORD small = static_cast<DWORD>(expected.size());
    EXPECT_FALSE(GetComputerNameA(name, &small));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(small, expected.size() + 1);
}

TEST(AccountsTest, TokenUserLooksUpAsALocalUserAccount)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    OwnedHandle owned(token);
    DWORD needed = 0;
    // With no buffer the call must fail, but it still reports the bytes needed, which size the
    // vector for the second call.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed));
    // The SID belongs to the data in buffer, so the vector must outlive every use of sid.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    ASSERT_TRUE(IsValidSid(sid));

    DWORD nameLength = 0, domainLength = 0;
    SID_NAME_USE use{};
    // One failing call reports both lengths, each with its terminator, so name and domain can be
    // allocated together.
    EXPECT_FALSE(LookupAccountSidW(nullptr, sid, nullptr, &nameLength, nullptr, &domainLength, &use));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    const std::string user = RealUserName(), computer = RealComputerName();
    EXPECT_EQ(nameLength, user.size() + 1);
    EXPECT_EQ(domainLength, computer.size() + 1);
    std::vector<WCHAR> name(nameLength), domain(domainLength);
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name.data(), &nameLength, domain.data(), &domainLength, &use));
    EXPECT_EQ(std::u16string(name.data()), std::u16string(user.begin(), user.end()));
    EXPECT_EQ(std::u16string(domain.data()), std::u16string(computer.begin(), computer.end()));
    EXPECT_EQ(use, SidTypeUser);
}

TEST(AccountsTest, RefusedTokensAndIdentifiers)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &token));
    OwnedHandle owned(token);
    DWORD needed = 0;
    // The token was opened without TOKEN_QUERY, so even the size query is refused, and with the
    // access error instead of the one about the buffer.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    OwnedHandle event(NewEvent(true, false));
    // The event is a live handle of the wrong kind, which must be told apart from a token without
    // rights.
    EXPECT_FALSE(GetTokenInformation(event, TokenUser, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // S-1-5-18, not a user of this computer.
    const BYTE system[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    // Both buffers have ample room, so the unknown SID is what makes the lookup fail.
    char name[64], domain[64];
    DWORD nameLength = 64, domainLength = 64;
    SID_NAME_USE use{};
    EXPECT_FALSE(LookupAccountSidA(nullptr, const_cast<BYTE*>(system), name, &nameLength, domain, &domainLength,
                                   &use));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));
}

TEST(AccountsTest, Advapi32ExportsTheAccountFunctions)
{
    const HMODULE advapi = LoadLibraryA("Advapi32.dll");
    ASSERT_NE(advapi, nullptr);
    for (const char* name : {"GetUserNameW", "OpenProcessToken", "GetTokenInformation", "LookupAccountSidW"})
        EXPECT_NE(GetProcAddress(advapi, name), nullptr) << name;
    // GetComputerNameW is looked up in Kernel32, unlike the other account functions.
    EXPECT_NE(GetProcAddress(GetModuleHandleA("Kernel32.dll"), "GetComputerNameW"), nullptr);
    FreeLibrary(advapi);
}

} // namespace
