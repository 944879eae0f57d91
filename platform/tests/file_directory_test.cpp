// Directories, attributes, deleting and moving, with the errors of each.
#include "file_test_support.h"

#include <functional>
#include <list>
#include <sys/stat.h>
#include <vector>

namespace {

// A call on paths below the scratch directory and the last error it must leave.
struct PathCall {
    const char* what;
    // Stored as a function so that ExpectFailures can reset the last error just before running it.
    std::function<BOOL()> call;
    DWORD error;
};

// Gives each test the same small tree: two files, a directory holding one file, and an empty
// directory. Tests may change it freely, since the fixture is set up anew for each.
class FileOps : public FileTest {
protected:
    void SetUp() override
    {
        WriteText("file", "content");
        WriteText("other", "other");
        ASSERT_TRUE(CreateDirectoryA(Path("dir").c_str(), nullptr));
        WriteText("dir/inner", "x");
        ASSERT_TRUE(CreateDirectoryA(Path("empty").c_str(), nullptr));
    }
    // Returns a C string that stays valid until the test ends. The string is kept in m_keep first,
    // because a pointer into a local one would dangle on return.
    const char* P(const std::string& name)
    {
        m_keep.push_back(Path(name));
        return m_keep.back().c_str();
    }
    // Runs the calls in order on one tree, so a row that wrongly succeeds can also upset the rows
    // after it.
    void ExpectFailures(const std::vector<PathCall>& calls)
    {
        for (const auto& c : calls) {
            SCOPED_TRACE(c.what);
            // Keeps a row from passing on the error left by the row before, as when two neighbours
            // expect ERROR_ALREADY_EXISTS.
            SetLastError(0);
            EXPECT_FALSE(c.call());
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    // A list never moves its elements. A growing vector could move short strings and break
    // pointers that P has already returned.
    std::list<std::string> m_keep;
};

TEST_F(FileOps, DirectoryFailures)
{
    // A missing last component gives ERROR_FILE_NOT_FOUND, a missing parent ERROR_PATH_NOT_FOUND.
    // RemoveDirectory on a file has an error of its own, ERROR_DIRECTORY.
    ExpectFailures({
        {"create existing", [&] { return CreateDirectoryA(P("dir"), nullptr); }, ERROR_ALREADY_EXISTS},
        {"create over a file", [&] { return CreateDirectoryA(P("file"), nullptr); }, ERROR_ALREADY_EXISTS},
        {"create below missing", [&] { return CreateDirectoryA(P("missing/new"), nullptr); }, ERROR_PATH_NOT_FOUND},
        {"remove non-empty", [&] { return RemoveDirectoryA(P("dir")); }, ERROR_DIR_NOT_EMPTY},
        {"remove a file", [&] { return RemoveDirectoryA(P("file")); }, ERROR_DIRECTORY},
        {"remove missing", [&] { return RemoveDirectoryA(P("missing")); }, ERROR_FILE_NOT_FOUND},
        {"remove below missing", [&] { return RemoveDirectoryA(P("missing/x")); }, ERROR_PATH_NOT_FOUND},
    });
    // Created through the wide call and found through the narrow one: U+00E9 is the bytes C3 A9 in
    // UTF-8.
    EXPECT_TRUE(CreateDirectoryW((Widen(Path("wide")) + u"\u00E9").c_str(), nullptr));
    EXPECT_EQ(GetFileAttributesA(P("wide\xC3\xA9")), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(RemoveDirectoryA(P("empty")));
    EXPECT_FALSE(Exists("empty"));
}

TEST_F(FileOps, AttributesOfEntries)
{
    // A trailing separator is accepted on a directory, but turns a missing name from "file not
    // found" into "path not found". A file used as a parent also gives "path not found".
    struct Case {
        const char* name;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {"file", FILE_ATTRIBUTE_NORMAL, 0},
        {"dir", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"file/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"missing/", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"dir/", FILE_ATTRIBUTE_DIRECTORY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileAttributesA(P(c.name)), c.attributes);
        // The last error has meaning only after a failure, so the 0 in the successful rows is not
        // compared.
        if (c.attributes == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
    EXPECT_EQ(GetFileAttributesW(Widen(Path("dir")).c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(FileOps, ReadOnlyAttributeIsTheWriteBits)
{
    // Read-only clears every write bit, 0664 to 0444. Going back to normal gives 0644: the group's
    // write bit is not restored.
    ASSERT_EQ(chmod(P("file"), 0664), 0);
    ASSERT_TRUE(SetFileAttributesA(P("file"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    struct stat st {};
    ASSERT_EQ(stat(P("file"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    ASSERT_TRUE(SetFileAttributesW(Widen(Path("file")).c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_EQ(stat(P("file"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(SetFileAttributesA(P("dir"), FILE_ATTRIBUTE_READONLY)); // no effect on directories
    EXPECT_EQ(GetFileAttributesA(P("dir")), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(SetFileAttributesA(P("missing"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileOps, DeleteFailuresAndSuccess)
{
    // On Linux a file's own mode does not stop unlink, so the refusal in the last row has to come
    // from the layer.
    ASSERT_TRUE(SetFileAttributesA(P("other"), FILE_ATTRIBUTE_READONLY));
    ExpectFailures({
        {"missing", [&] { return DeleteFileA(P("missing")); }, ERROR_FILE_NOT_FOUND},
        {"below missing", [&] { return DeleteFileA(P("missing/x")); }, ERROR_PATH_NOT_FOUND},
        {"directory", [&] { return DeleteFileA(P("dir")); }, ERROR_ACCESS_DENIED},
        {"read-only", [&] { return DeleteFileA(P("other")); }, ERROR_ACCESS_DENIED},
    });
    EXPECT_TRUE(Exists("other"));
    EXPECT_TRUE(DeleteFileW(Widen(Path("file")).c_str()));
    EXPECT_FALSE(Exists("file"));
}

TEST_F(FileOps, MoveFailures)
{
    WriteText("ro", "ro");
    ASSERT_TRUE(SetFileAttributesA(P("ro"), FILE_ATTRIBUTE_READONLY));
    // MOVEFILE_REPLACE_EXISTING does not help when the target is read-only or a directory, or when
    // a directory would replace a file: these rows give ERROR_ACCESS_DENIED. Without the flag, an
    // existing target gives ERROR_ALREADY_EXISTS.
    ExpectFailures({
        {"onto existing", [&] { return MoveFileA(P("file"), P("other")); }, ERROR_ALREADY_EXISTS},
        {"missing source", [&] { return MoveFileA(P("missing"), P("new")); }, ERROR_FILE_NOT_FOUND},
        {"into missing", [&] { return MoveFileA(P("file"), P("missing/new")); }, ERROR_PATH_NOT_FOUND},
        {"replace read-only", [&] { return MoveFileExA(P("file"), P("ro"), MOVEFILE_REPLACE_EXISTING); },
         ERROR_ACCESS_DENIED},
        {"replace directory", [&] { return MoveFileExA(P("file"), P("empty"), MOVEFILE_REPLACE_EXISTING); },
         ERROR_ACCESS_DENIED},
        {"directory replacing", [&] { return MoveFileExA(P("empty"), P("other"), MOVEFILE_REPLACE_EXISTING); },
         ERROR_ACCESS_DENIED},
        {"unsupported flag", [&] { return MoveFileExA(P("file"), P("new"), MOVEFILE_DELAY_UNTIL_REBOOT); },
         ERROR_INVALID_PARAMETER},
    });
    // After the refusals the source must still be in place and the target not overwritten.
    EXPECT_EQ(ReadText("file"), "content");
    EXPECT_EQ(ReadText("other"), "other");
}

TEST_F(FileOps, MovesRenameAndReplace)
{
    EXPECT_TRUE(MoveFileA(P("file"), P("renamed")));
    EXPECT_EQ(ReadText("renamed"), "content");
    EXPECT_FALSE(Exists("file"));
    EXPECT_TRUE(MoveFileExW(Widen(Path("renamed")).c_str(), Widen(Path("other")).c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(ReadText("other"), "content");
    // A directory moves with its contents, so the inner file is found under the new path.
    EXPECT_TRUE(MoveFileA(P("dir"), P("empty/moved")));
    EXPECT_EQ(ReadText("empty/moved/inner"), "x");
    // Succeeds although the target exists, which for two different names is an error.
    EXPECT_TRUE(MoveFileA(P("other"), P("other"))); // onto itself
}

// /dev/shm is a file system of its own.
TEST_F(FileOps, MovesToAnotherFileSystemCopyFilesOnly)
{
    // The test needs the fixture's own directory to lie outside /dev/shm; otherwise the moves
    // would be plain renames.
    ScratchDir shm("/dev/shm");
    // A mode unlike the usual 0644 shows below that the copy carries the permissions over.
    ASSERT_EQ(chmod(P("file"), 0640), 0);
    std::string target = shm.Path("moved");
    // Flags of 0 forbid copying, so the move fails here, while MoveFileA below may copy and
    // succeeds.
    EXPECT_FALSE(MoveFileExA(P("file"), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
    ASSERT_TRUE(MoveFileA(P("file"), target.c_str()));
    EXPECT_FALSE(Exists("file"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "content");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The target is there from the first move, and permission to copy does not include permission
    // to overwrite.
    EXPECT_FALSE(MoveFileA(P("other"), target.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA(P("other"), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    // Copying covers files only, so a directory gets the same error as a move without copying.
    EXPECT_FALSE(MoveFileA(P("empty"), shm.Path("dir").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
}

} // namespace
