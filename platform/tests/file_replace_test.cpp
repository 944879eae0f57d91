// ReplaceFile: the replacement takes the replaced file's place and permissions; refusals leave both.
#include "file_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat StatOf(const std::string& path)
{
    // The struct starts zeroed, so a failed stat is recorded as a test failure and the caller
    // still gets defined values.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st;
}

class ReplaceTest : public FileTest {
protected:
    // The two files differ in both content and mode, 0644 against 0600, so a test can tell which
    // file each property of the result came from.
    void SetUp() override
    {
        WriteText("target", "old");
        ASSERT_EQ(chmod(Path("target").c_str(), 0644), 0);
        WriteText("new", "new");
        ASSERT_EQ(chmod(Path("new").c_str(), 0600), 0);
    }

    // Passes no backup name and null for the last two arguments; tests that need those call
    // ReplaceFileA themselves.
    BOOL Replace(const std::string& replaced, const std::string& replacement, DWORD flags = 0) const
    {
        return ReplaceFileA(Path(replaced).c_str(), Path(replacement).c_str(), nullptr, flags, nullptr, nullptr);
    }
};

TEST_F(ReplaceTest, TheReplacementTakesThePlaceAndTheBits)
{
    // The leading 2 is the set-group-ID bit. The check below masks with 07777 because 0777 would
    // drop that bit and compare only 0754. Since new starts at 0600, the result can only have come
    // from target.
    ASSERT_EQ(chmod(Path("target").c_str(), 02754), 0);
    ASSERT_TRUE(Replace("target", "new"));
    EXPECT_EQ(ReadText("target"), "new");
    EXPECT_FALSE(Exists("new"));
    EXPECT_EQ(StatOf(Path("target")).st_mode & 07777, 02754u);
}

// Only a privileged process may hand a file to another user; CI runs as root.
TEST_F(ReplaceTest, OwnerAndGroupCarryOverWhereTheProcessMaySetThem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs the right to change owners";
    // chown takes plain numbers, so no such user or group has to exist on the machine.
    ASSERT_EQ(chown(Path("target").c_str(), 4242, 4343), 0);
    ASSERT_TRUE(Replace("target", "new"));
    EXPECT_EQ(StatOf(Path("target")).st_uid, 4242u);
    EXPECT_EQ(StatOf(Path("target")).st_gid, 4343u);
    // The mode must still be target's 0644 after the change of owner; 0600 would mean the
    // replacement had kept its own bits.
    EXPECT_EQ(StatOf(Path("target")).st_mode & 07777, 0644u);
}

TEST_F(ReplaceTest, RefusalsLeaveBothFilesAsTheyWere)
{
    ASSERT_TRUE(CreateDirectoryA(Path("dir").c_str(), nullptr));
    WriteText("readonly", "ro");
    ASSERT_TRUE(SetFileAttributesA(Path("readonly").c_str(), FILE_ATTRIBUTE_READONLY));
    // The error tells which side was at fault. A replaced file that cannot be removed gives
    // ERROR_UNABLE_TO_REMOVE_REPLACED, while a directory offered as the replacement gives
    // ERROR_ACCESS_DENIED. An absent file on either side is ERROR_FILE_NOT_FOUND, but an absent
    // parent directory is ERROR_PATH_NOT_FOUND.
    struct Case {
        const char* replaced;
        const char* replacement;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {"absent", "new", 0, ERROR_FILE_NOT_FOUND},
        {"target", "absent", 0, ERROR_FILE_NOT_FOUND},
        {"missing/target", "new", 0, ERROR_PATH_NOT_FOUND},
        {"readonly", "new", 0, ERROR_UNABLE_TO_REMOVE_REPLACED},
        {"dir", "new", 0, ERROR_UNABLE_TO_REMOVE_REPLACED},
        {"target", "dir", 0, ERROR_ACCESS_DENIED},
        {"target", "new", 0x8, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.replaced) + " <- " + c.replacement);
        EXPECT_FALSE(Replace(c.replaced, c.replacement, c.flags));
        EXPECT_EQ(GetLastError(), c.error);
        // All three files are read after every case, so damage done by one refusal shows under
        // that case's trace and not in a later one.
        EXPECT_EQ(ReadText("target"), "old");
        EXPECT_EQ(ReadText("new"), "new");
        EXPECT_EQ(ReadText("readonly"), "ro");
    }
    // A backup name, a non-null exclude pointer and a null replaced name are each refused as bad
    // parameters, even though the files themselves could be replaced.
    EXPECT_FALSE(ReplaceFileA(Path("target").c_str(), Path("new").c_str(), Path("backup").c_str(), 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    int exclude = 0;
    EXPECT_FALSE(ReplaceFileA(Path("target").c_str(), Path("new").c_str(), nullptr, 0, &exclude, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(ReplaceFileA(nullptr, Path("new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetFileAttributesA(Path("readonly").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Opens that deny delete keep their file where it is, whichever side it is on.
TEST_F(ReplaceTest, OpensDenyingDeleteBlockTheReplace)
{
    {
        // The handle shares reading and writing but not deletion, and taking the file's place
        // counts as deleting it. The block closes the handle before the other side is tried.
        HandleCloser holder(Open("target", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
        EXPECT_FALSE(Replace("target", "new"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_REMOVE_REPLACED));
    }
    {
        // On the replacement's side the same kind of clash is reported as a plain sharing
        // violation.
        HandleCloser holder(Open("new", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        EXPECT_FALSE(Replace("target", "new"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(ReadText("target"), "old");
    // This handle shares deletion and stays open across the call, so an open file alone does not
    // block the replace.
    HandleCloser sharing(Open("target", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING));
    EXPECT_TRUE(Replace("target", "new"));
    EXPECT_EQ(ReadText("target"), "new");
}

TEST_F(ReplaceTest, AnotherFileSystemCannotTakeTheReplacement)
{
    const std::filesystem::path shm = "/dev/shm";
    // A rename cannot cross file systems, so the test needs two different device numbers. The
    // directory check comes first because StatOf records a failure for a path that is not there.
    if (!std::filesystem::is_directory(shm) || StatOf(shm.string()).st_dev == StatOf(Path("target")).st_dev)
        GTEST_SKIP() << "no second file system";
    ScratchDir other(shm);
    // The temporary stream is destroyed at the end of the statement, so the content is written out
    // and the file closed before the replace.
    std::ofstream(other.Path("new"), std::ios::binary) << "far";
    EXPECT_FALSE(ReplaceFileA(Path("target").c_str(), other.Path("new").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNABLE_TO_MOVE_REPLACEMENT));
    EXPECT_EQ(ReadText("target"), "old");
    EXPECT_TRUE(std::filesystem::exists(other.Path("new")));
}

TEST_F(ReplaceTest, WideNamesReplaceToo)
{
    // Both flags are accepted here, whereas the 0x8 in the table of refusals is not.
    ASSERT_TRUE(ReplaceFileW(Widen(Path("target")).c_str(), Widen(Path("new")).c_str(), nullptr,
                             REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr));
    EXPECT_EQ(ReadText("target"), "new");
    EXPECT_EQ(StatOf(Path("target")).st_mode & 07777, 0644u);
}

} // namespace
