// Path mapping as GetFullPathName shows it, the current directory and the temporary path.
#include "file_test_support.h"

#include <unistd.h>

namespace {

// Runs each test in its own scratch directory as the current directory.
class PathTest : public FileTest {
protected:
    // The old directory is recorded before the change, because TearDown needs it to return there.
    // After this the relative paths in the tests resolve below m_cwd.
    void SetUp() override
    {
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        m_previous = previous;
        ASSERT_TRUE(SetCurrentDirectoryA(m_dir.Path().c_str()));
        // Read back from the system instead of copied from m_dir, since the system reports the
        // directory with symbolic links resolved and the expected texts must match that form.
        m_cwd = std::filesystem::current_path().string();
    }
    // Goes back with plain chdir, so restoring the directory does not depend on the functions
    // being tested.
    void TearDown() override { ASSERT_EQ(chdir(m_previous.c_str()), 0); }

    // On success the returned length leaves out the terminator. Zero means failure and MAX_PATH or
    // more means the buffer was too small; both give "<failed>", which no expected path equals.
    std::string FullPath(const char* path)
    {
        char buffer[MAX_PATH];
        DWORD length = GetFullPathNameA(path, MAX_PATH, buffer, nullptr);
        return length > 0 && length < MAX_PATH ? std::string(buffer, length) : "<failed>";
    }

    std::string m_previous;
    std::string m_cwd;
};

struct MappingCase {
    const char* windowsPath;
    const char* linuxPath; // "~" stands for the current directory
};

const MappingCase kMappingCases[] = {
    {"C:\\x\\y", "/x/y"},              // the drive letter is dropped
    {"d:/x/y", "/x/y"},                // either separator, either case of drive
    {"\\x\\y", "/x/y"},                // absolute without a drive
    {"/x/y", "/x/y"},
    {"x\\y", "~/x/y"},                 // relative to the current directory
    {"C:x", "~/x"},                    // drive-relative
    {"C:", "~"},
    {"a\\..\\b", "~/b"},
    {"\\x\\.\\y\\", "/x/y/"},          // a trailing separator stays
    {"\\..\\..\\z", "/z"},             // ".." stops at the root
    {"x\\\\y//z", "~/x/y/z"},          // repeated separators fold
    {"MiXeD\\Case.TXT", "~/MiXeD/Case.TXT"}, // case is kept
    {".", "~"},
};

class PathMapping : public PathTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(PathMapping, FullPathIsTheLinuxPath)
{
    std::string expected = GetParam().linuxPath;
    // With m_cwd "/tmp/t", "~/x/y" becomes "/tmp/t/x/y". A lone "~" becomes m_cwd itself, because
    // substr(1) is then empty.
    if (expected[0] == '~')
        expected = m_cwd + expected.substr(1);
    EXPECT_EQ(FullPath(GetParam().windowsPath), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PathMapping, ::testing::ValuesIn(kMappingCases));

TEST_F(PathTest, FullPathFilePartAndBufferSizes)
{
    char buffer[MAX_PATH];
    char* filePart = buffer;
    // The drive is dropped before counting: "/x/name.txt" has 11 characters.
    ASSERT_EQ(GetFullPathNameA("C:\\x\\name.txt", MAX_PATH, buffer, &filePart), 11u);
    ASSERT_NE(filePart, nullptr);
    EXPECT_STREQ(filePart, "name.txt");
    // A path that ends in a separator has no file part, so the pointer left from the call above
    // must be reset to null.
    EXPECT_EQ(GetFullPathNameA("C:\\x\\", MAX_PATH, buffer, &filePart), 3u);
    EXPECT_EQ(filePart, nullptr);

    // One byte short: 11 characters and the terminator need 12. The call reports 12 and must leave
    // the old text alone.
    char small[11] = "untouched";
    EXPECT_EQ(GetFullPathNameA("\\x\\name.txt", sizeof small, small, nullptr), 12u); // the size needed
    EXPECT_STREQ(small, "untouched");
    // The exact fit succeeds, and the result drops to 11 because the terminator counts only when
    // the buffer is too small.
    char exact[12];
    EXPECT_EQ(GetFullPathNameA("\\x\\name.txt", sizeof exact, exact, nullptr), 11u);
    EXPECT_STREQ(exact, "/x/name.txt");
    // Size zero with a null buffer just asks for the size: "/x" and its terminator make 3.
    EXPECT_EQ(GetFullPathNameA("\\x", 0, nullptr, nullptr), 3u);

    EXPECT_EQ(GetFullPathNameA("", MAX_PATH, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(PathTest, WideFullPathCountsUtf16Units)
{
    WCHAR buffer[MAX_PATH];
    WCHAR* filePart = nullptr;
    // "/d/" is three units, U+00E9 is one and U+1F600 is a surrogate pair, so 6 in all. Counting
    // UTF-8 bytes would give 3 + 2 + 4 = 9.
    ASSERT_EQ(GetFullPathNameW(u"\\d\\\u00E9\U0001F600", MAX_PATH, buffer, &filePart), 6u);
    EXPECT_EQ(std::u16string(buffer), u"/d/\u00E9\U0001F600");
    EXPECT_EQ(filePart, buffer + 3);
    // Six units hold the text but not its terminator, so the call asks for 7.
    WCHAR small[6];
    EXPECT_EQ(GetFullPathNameW(u"\\d\\\u00E9\U0001F600", 6, small, nullptr), 7u);
    // 0xD800 opens a surrogate pair that 'x' does not complete, so the path is not valid UTF-16
    // and is refused.
    const WCHAR lone[] = {u'\\', 0xD800, u'x', 0};
    EXPECT_EQ(GetFullPathNameW(lone, MAX_PATH, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(PathTest, CurrentDirectoryFollowsSetCurrentDirectory)
{
    ASSERT_TRUE(CreateDirectoryA("sub", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryA(".\\sub"));
    std::string expected = m_cwd + "/sub";
    char buffer[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), expected.size() + 1);
    // Any expected path here is longer than three characters, so "abc" must survive while the
    // needed size, terminator included, is returned.
    char small[4] = "abc";
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), expected.size() + 1);
    EXPECT_STREQ(small, "abc");
    WCHAR wide[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, wide), expected.size());
    EXPECT_EQ(std::u16string(wide), Widen(expected));

    ASSERT_TRUE(SetCurrentDirectoryW(u".."));
    EXPECT_EQ(std::filesystem::current_path().string(), m_cwd);
    WriteText("file", "x");
    // The error tells which part failed: the last component is missing, a folder before it is
    // missing, or the path exists but is a file.
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {{"missing", ERROR_FILE_NOT_FOUND}, {"missing\\x", ERROR_PATH_NOT_FOUND}, {"file", ERROR_DIRECTORY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(SetCurrentDirectoryA(c.path));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the failed calls may have moved the current directory.
    EXPECT_EQ(std::filesystem::current_path().string(), m_cwd);
}

TEST(TempPath, EndsInASeparatorAndFollowsTmpdir)
{
    const char* saved = std::getenv("TMPDIR");
    // Copied at once, because the setenv below may invalidate the text getenv returned.
    std::string previous = saved != nullptr ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    char buffer[MAX_PATH];
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 9u);
    EXPECT_STREQ(buffer, "/var/tmp/");
    WCHAR wide[MAX_PATH];
    EXPECT_EQ(GetTempPathW(MAX_PATH, wide), 9u);
    // "/var/tmp/" has 9 characters, so a buffer of 4 gets the answer 10, with room for the
    // terminator.
    EXPECT_EQ(GetTempPathA(4, buffer), 10u);
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), 5u);
    EXPECT_STREQ(buffer, "/tmp/");
    // The pointer is only compared here, to tell an unset variable from an empty one; the text
    // comes from the copy.
    if (saved != nullptr)
        setenv("TMPDIR", previous.c_str(), 1);
}

} // namespace
