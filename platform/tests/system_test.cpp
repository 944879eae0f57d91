/*
 * Checks what the system queries report about the version, the directories and the module paths
 * when the program runs on Linux. The expected paths come from the /proc/self/exe link,
 * independently of the calls under test. Much of the checking concerns buffer sizes: the directory
 * calls answer a short buffer with the size needed, whereas the module call truncates and sets an
 * error.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string ExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST(GetVersionEx, ReportsTheNtPlatform)
{
    OSVERSIONINFOA plain{};
    // The size field is input: it has to be set before the call, which uses it to tell the
    // accepted structures apart.
    plain.dwOSVersionInfoSize = sizeof(plain);
    ASSERT_TRUE(GetVersionExA(&plain));
    EXPECT_EQ(plain.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(plain.dwMajorVersion, 6u);
    EXPECT_EQ(plain.dwOSVersionInfoSize, sizeof(plain));
    // Five DWORDs make 20 bytes, followed by 128 characters: 20 + 128 = 148 narrow, 20 + 256 = 276
    // with two-byte WCHARs.
    static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOW) == 276);

    OSVERSIONINFOEXW extended{};
    extended.dwOSVersionInfoSize = sizeof(extended);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended)));
    EXPECT_EQ(extended.dwMajorVersion, plain.dwMajorVersion);
    // This field lies beyond the plain structure, so it is filled only if the larger size was
    // recognized.
    EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);

    OSVERSIONINFOA wrongSize{};
    wrongSize.dwOSVersionInfoSize = sizeof(wrongSize) - 1;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(&wrongSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(SystemDirectory, IsTheExecutablesDirectory)
{
    const std::string expected = std::filesystem::path(ExecutablePath()).parent_path().string();
    char narrow[MAX_PATH + 1];
    ASSERT_EQ(GetSystemDirectoryA(narrow, sizeof(narrow)), expected.size());
    EXPECT_EQ(std::string(narrow), expected);
    WCHAR wide[MAX_PATH + 1];
    // The wide call counts characters, not bytes, hence no sizeof here.
    ASSERT_EQ(GetWindowsDirectoryW(wide, MAX_PATH + 1), expected.size());

    // Too small (also with room for the text but not its terminator): the size needed, nothing written.
    char small[4] = "abc";
    const UINT length = static_cast<UINT>(expected.size());
    EXPECT_EQ(GetSystemDirectoryA(small, 4), length + 1);
    EXPECT_STREQ(small, "abc");
    // Room for the text alone is still too small: a path of 20 characters with a size of 20
    // returns 21.
    EXPECT_EQ(GetSystemDirectoryA(narrow, length), length + 1);
    EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), length + 1);
}

TEST(GetModuleFileName, ExecutablePathAndTruncation)
{
    const std::string path = ExecutablePath();
    const DWORD length = static_cast<DWORD>(path.size());
    char buffer[MAX_PATH * 4];
    ASSERT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof(buffer)), length);
    EXPECT_EQ(std::string(buffer), path);
    ASSERT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, sizeof(buffer)), length);

    // On truncation the result is the buffer size, not the length needed, and the text is one
    // character shorter to leave room for the terminator: size 5 gives 4 characters.
    struct Case {
        DWORD size;
        DWORD result;
        std::string text;
    } cases[] = {
        {length + 1, length, path},                   // fits with its terminator
        {length, length, path.substr(0, length - 1)}, // the terminator does not fit
        {5, 5, path.substr(0, 4)},
        {1, 1, ""},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        // The spare 'x' past the stated size exposes a missing terminator or a write beyond the
        // end, since either would change the text read back.
        std::string out(c.size + 1, 'x');
        EXPECT_EQ(GetModuleFileNameA(nullptr, out.data(), c.size), c.result) << c.size;
        EXPECT_EQ(std::string(out.c_str()), c.text) << c.size;
        // Only the fitting case has a result different from its size, so it alone must leave the
        // last error at 0.
        EXPECT_EQ(GetLastError(), c.result == c.size ? static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER) : 0u) << c.size;
    }
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(GetModuleFileName, LayerModuleLivesInTheSystemDirectory)
{
    char directory[MAX_PATH * 4];
    ASSERT_NE(GetSystemDirectoryA(directory, sizeof(directory)), 0u);
    char buffer[MAX_PATH * 4];
    ASSERT_NE(GetModuleFileNameA(GetModuleHandleA("kernel32"), buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(std::string(buffer), std::string(directory) + "/Kernel32.dll");

    WCHAR wide[8];
    SetLastError(0);
    // The address of a local buffer stands for a handle that names no module.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&wide), wide, 8), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
