// DllLoader failures and their texts, the version order, and the security-package loader over the layer.
#include "mulib/DllLoader.h"
#include "mulib/OsVersion.h"
#include "mulib/Secur32Dll.h"
#include "testsupport/KerberosRealm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The NTLM mechanism fetches digests from the system's crypto library at each credential acquisition and
// never releases them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }

namespace {

// Gives the loaders their names as ANSI strings, with the length taken up to the terminating zero.
cpstring Ansi(const char* text) { return cpstring(text, encstring<char>::UpToZero, CP_ACP); }

std::string SystemDirectory()
{
    // Zero-filled, so that a call that writes nothing yields an empty string.
    char directory[MAX_PATH + 1] = {};
    GetSystemDirectoryA(directory, sizeof directory);
    return directory;
}

TEST(DllLoaderTest, MissingLibraryNamesTheFullPath)
{
    try {
        DllLoader loader(true, Ansi("Missing.dll"), false);
        FAIL() << "no error";
    } catch (const DllLoader::Err& error) {
        // Error 126 is ERROR_MOD_NOT_FOUND. Only the prefix is compared, because what follows the
        // number is not fixed here.
        const std::string expected = "LoadLibrary(" + SystemDirectory() + "\\Missing.dll) failed. Windows error 126";
        EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected);
    }
    // The same missing name with failure allowed: no exception, just an empty loader.
    DllLoader allowed(true, Ansi("Missing.dll"), true);
    EXPECT_EQ(allowed.Module(), nullptr);
}

TEST(DllLoaderTest, MissingFunctionRaisesAfterTheLibraryLoaded)
{
    DllLoader loader(true, Ansi("Advapi32.dll"), false);
    ASSERT_NE(loader.Module(), nullptr);
    EXPECT_NE(DllLoader::GetProc(loader.Module(), "GetUserNameW"), nullptr);
    try {
        DllLoader::GetProc(loader.Module(), "NoSuchFunction");
        FAIL() << "no error";
    } catch (const DllLoader::Err& error) {
        // Error 127 is ERROR_PROC_NOT_FOUND: the module is loaded but does not export the name.
        EXPECT_EQ(std::string(error.what()).rfind("GetProcAddress(NoSuchFunction) failed. Windows error 127", 0), 0u)
            << error.what();
    }
    // Free also clears the handle, so Module() tells whether a library is held.
    loader.Free();
    EXPECT_EQ(loader.Module(), nullptr);
}

TEST(DllLoaderTest, FreedLoaderLoadsAgainByPlainName)
{
    // Failure is allowed here only to get an empty loader without an exception; Load then fills
    // that same object.
    DllLoader loader(true, Ansi("Missing.dll"), true);
    ASSERT_EQ(loader.Module(), nullptr);
    loader.Load(Ansi("Advapi32.dll"), false);
    EXPECT_NE(loader.Module(), nullptr);
    loader.Free();
    EXPECT_THROW(loader.Load(Ansi("Missing.dll"), false), DllLoader::Err);
    // The failed Load threw, yet the loader stays empty and does not keep a stale handle.
    EXPECT_EQ(loader.Module(), nullptr);
}

TEST(OsVersionTest, PlatformFirstThenMajorThenMinor)
{
    // NT 3.51 has a lower version number than Me (4.90) but the higher platform id, 2 against 1.
    // Comparing the major version first would turn both of these results round.
    EXPECT_TRUE(OsVersion::WindowsNT351 >= OsVersion::WindowsMe);
    EXPECT_FALSE(OsVersion::WindowsMe >= OsVersion::WindowsNT351);
    // Equal platform and major version, so the minor one decides: 5.1 against 5.0.
    EXPECT_TRUE(OsVersion::WindowsXP >= OsVersion::Windows2000);
    EXPECT_TRUE(OsVersion::Windows98 >= OsVersion::Windows98);
    EXPECT_FALSE(OsVersion::Windows2000 == OsVersion::WindowsXP);
    const OsVersion current = OsVersion::GetCurrent();
    // Platform id 2 is VER_PLATFORM_WIN32_NT.
    EXPECT_EQ(current.platformId, 2u);
    EXPECT_TRUE(current >= OsVersion::WindowsServer2003);
    EXPECT_TRUE(OsVersion::GetCurrent() == current);
}

TEST(Secur32DllTest, LoadsTheLibraryFromTheSystemDirectory)
{
    char path[MAX_PATH + 1] = {};
    ASSERT_NE(Secur32Dll::Instance().Module(), nullptr);
    // Asks the system for the path of the loaded module, which proves where the library came from
    // and not just that some copy was loaded.
    GetModuleFileNameA(Secur32Dll::Instance().Module(), path, sizeof path);
    EXPECT_EQ(std::string(path), SystemDirectory() + "/Secur32.dll");
}

// TryKerberosContext against a realm of the test's own.
class Secur32KerberosTest : public ::testing::Test {
protected:
    // One realm serves all tests of the suite, so a test must obtain its own ticket and destroy it
    // before it ends.
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(kerberos_test::Realm::Start()); }
    static void TearDownTestSuite() { kerberos_test::Realm::Stop(); }
    // A failure in the suite's set-up does not keep its tests from running. A fatal failure here
    // does skip the test body, so no test goes on without the KDC.
    void SetUp() override
    {
        if (!kerberos_test::Realm::Running())
            FAIL() << "the test KDC did not start";
    }
};

// Each probe finds a package available while the user has its credentials: a ticket for Kerberos, the
// mechanism's user file for NTLM.
TEST_F(Secur32KerberosTest, ProbeFollowsTheCredentials)
{
    // The process id keeps test processes that run at the same time from sharing, or removing,
    // each other's file.
    const std::string users = testing::TempDir() + "secur32_ntlm_users_" + std::to_string(getpid());
    testsupport::WriteFile(users, "TESTDOM:ntlmuser:ntlm password\n");
    ASSERT_TRUE(kerberos_test::Realm::Kinit());
    setenv("NTLM_USER_FILE", users.c_str(), 1);
    Secur32Dll::ProbePackages();
    EXPECT_TRUE(Secur32Dll::KerberosAvailable);
    EXPECT_TRUE(Secur32Dll::NtlmAvailable);
    kerberos_test::Realm::Kdestroy();
    unsetenv("NTLM_USER_FILE");
    std::remove(users.c_str());
    // The flags hold the result of the last probe, so they must be probed again after the ticket,
    // the variable and the file are gone.
    Secur32Dll::ProbePackages();
    EXPECT_FALSE(Secur32Dll::KerberosAvailable);
    EXPECT_FALSE(Secur32Dll::NtlmAvailable);
}

TEST_F(Secur32KerberosTest, TicketStartsAContextForAKnownHostOnly)
{
    ASSERT_TRUE(kerberos_test::Realm::Kinit());
    EXPECT_TRUE(Secur32Dll::TryKerberosContext(Ansi("localhost")));
    EXPECT_FALSE(Secur32Dll::TryKerberosContext(Ansi("nowhere.invalid"))); // no such service
    kerberos_test::Realm::Kdestroy();
    // The host that succeeded above now fails, so the result depends on the ticket and not on the
    // host alone.
    EXPECT_FALSE(Secur32Dll::TryKerberosContext(Ansi("localhost")));
}

TEST(SspiHoldersTest, EmptyHoldersReleaseNothing)
{
    SspiCredentials credentials;
    // A low part with all 32 bits set marks a handle that was never acquired; zero would not do as
    // the marker.
    EXPECT_EQ(credentials.Handle()->dwLower, 0xFFFFFFFFu);
    credentials.Free();
    SspiContext context;
    EXPECT_FALSE(context.IsComplete());
    context.Free();
    // The attributes can still be read after Free, and are zero when no context was started.
    EXPECT_EQ(*context.Attributes(), 0u);
}

} // namespace
