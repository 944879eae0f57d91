// Directory operations and listings on a scratch directory, on the wide and the ANSI road.
#include "foundation/KvLibDir.h"
#include "foundation/KvLibFindFiles.h"

#include "KvLibTestSupport.h"

#include <algorithm>
#include <optional>

namespace {

// The same directory tests run once with the wide functions and once with the ANSI ones forced,
// and must give the same results on both. The fixture picks the road before a test body starts and
// supplies a scratch directory. Operations are temporaries that do their work on construction and
// report failure by raising DirException or by recording a function name and an error code. Tests
// that change the current directory save it first and put it back before they compare.
enum class Road { Wide, Ansi };

class KvLibDirTest : public ::testing::TestWithParam<Road> {
protected:
    KvLibDirTest()
    {
        // Done in the constructor, so the ANSI road covers the whole test body. m_ansi is declared
        // after m_dir and is therefore destroyed before it.
        if (GetParam() == Road::Ansi)
            m_ansi.emplace();
    }

    std::vector<std::u16string> ListNames(const std::string& pattern) const
    {
        std::vector<KvLib::FileEntry> entries;
        KvLib::FindFiles(m_dir.WidePath(pattern), entries);
        std::vector<std::u16string> names;
        for (const KvLib::FileEntry& entry : entries)
            names.push_back(entry.name);
        // The system promises no order for a listing, so the names are sorted before they are
        // compared. The pattern must match something, because FindFiles raises otherwise.
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDirectory m_dir;
    std::optional<KvLib::ScopedAnsiFunctions> m_ansi;
};

const std::string kName = "R\xC3\xA9sum\xC3\xA9";  // outside ASCII

TEST_P(KvLibDirTest, CreateMoveListAndRemove)
{
    const widestring directory = m_dir.WidePath(kName);
    EXPECT_TRUE(KvLib::CreateDirectory(directory).Succeeded());
    DWORD attributes = 0;
    EXPECT_TRUE(KvLib::GetFileAttributes(directory, attributes).Succeeded());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    m_dir.WriteBytes(kName + "/a.txt", "12345");
    EXPECT_TRUE(KvLib::MoveFile(m_dir.WidePath(kName + "/a.txt"), m_dir.WidePath(kName + "/b.txt")).Succeeded());
    // FindFiles keeps the "." and ".." entries, so callers that walk a tree have to skip them.
    EXPECT_EQ(ListNames(kName + "/*"), (std::vector<std::u16string>{u".", u"..", u"b.txt"}));

    std::vector<KvLib::FileEntry> entries;
    // The pattern b* leaves out the dot entries, so the single result is the moved file with its
    // five bytes.
    KvLib::FindFiles(m_dir.WidePath(kName + "/b*"), entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[0].attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(entries[0].lastWriteTime.dwHighDateTime, 0u);

    // The file has to go first, because RemoveDirectory takes only an empty directory.
    EXPECT_TRUE(KvLib::DeleteFile(m_dir.WidePath(kName + "/b.txt")).Succeeded());
    EXPECT_TRUE(KvLib::RemoveDirectory(directory).Succeeded());
    EXPECT_TRUE(KvLib::GetFileAttributes(directory, attributes).Failed());
}

TEST_P(KvLibDirTest, NothingMatchingRaisesAndEmptiesTheList)
{
    // Three entries are put in beforehand, so that a list left untouched by the failed search
    // would show.
    std::vector<KvLib::FileEntry> entries(3);
    try {
        KvLib::FindFiles(m_dir.WidePath("*.none"), entries);
        FAIL() << "no exception";
    } catch (const KvLib::DirException& e) {
        EXPECT_EQ(e.FunctionName(), u"FindFirstFileA()");
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
    EXPECT_TRUE(entries.empty());
}

TEST_P(KvLibDirTest, CurrentDirectoryAndFullPaths)
{
    widestring original;
    // The braces matter: with parentheses, GetCurrentDirectory<>(original); would declare a new
    // variable named original instead of filling this one.
    KvLib::GetCurrentDirectory<>{original};
    const widestring directory = m_dir.WidePath(kName);
    KvLib::CreateDirectory<>{directory};
    KvLib::SetCurrentDirectory<>{directory};

    widestring current;
    KvLib::GetCurrentDirectory<>{current};
    widestring full = u"stale";
    // Has to run while the scratch directory is current, as a relative name is resolved against
    // it. The old text in full must be replaced, not added to.
    KvLib::GetFullPathName<>{widestring(u"x.txt"), full};
    // The current directory belongs to the whole process, so a test that left it changed would
    // affect the tests after it.
    KvLib::SetCurrentDirectory<>{original};

    EXPECT_EQ(current, directory);
    EXPECT_EQ(full, directory + u"/x.txt");
}

// Both roads give the directory alone, whatever the output held before.
TEST_P(KvLibDirTest, TheCurrentDirectoryReplacesTheOutput)
{
    const widestring directory = m_dir.WidePath(kName);
    KvLib::CreateDirectory<>{directory};
    widestring original;
    KvLib::GetCurrentDirectory<>{original};
    KvLib::SetCurrentDirectory<>{directory};
    widestring current = u"stale";
    KvLib::GetCurrentDirectory<>{current};
    KvLib::SetCurrentDirectory<>{original};
    EXPECT_EQ(current, directory);
}

TEST_P(KvLibDirTest, PathsLongerThanTheFixedBufferAreReadWhole)
{
    std::string nested = std::string(100, 'd');
    // The right side is evaluated before the append, while nested is still 100 characters long:
    // 100 + 1 + 100 + 1 + 100 = 302, above MAX_PATH, which is 260.
    nested += "/" + nested + "/" + nested;
    std::filesystem::create_directories(m_dir.Path(nested));
    const widestring directory = m_dir.WidePath(nested);
    // Without this length the test would pass and say nothing about the path for long results.
    ASSERT_GT(directory.size(), static_cast<size_t>(MAX_PATH));

    widestring original;
    KvLib::GetCurrentDirectory<>{original};
    KvLib::SetCurrentDirectory<>{directory};
    widestring current;
    KvLib::GetCurrentDirectory<>{current};
    widestring full;
    KvLib::GetFullPathName<>{widestring(u"."), full};
    KvLib::SetCurrentDirectory<>{original};
    EXPECT_EQ(current, directory);
    EXPECT_EQ(full, directory);
}

// What a result object recorded (a copy of the object itself would start clean).
struct Outcome {
    widestring functionName;
    DWORD errorCode;
};

// Takes the operation by reference, because a copy would lose the record. The temporary passed in
// lives until the full expression ends, and Outcome holds its own values.
Outcome Recorded(const KvLib::ApiResult& operation) { return {operation.FunctionName(), operation.ErrorCode()}; }

struct FailingDirOperation {
    const char16_t* functionName;
    // Runs the recording operation on a missing path.
    Outcome (*run)(const widestring& missing);
};

// The lambdas capture nothing, so they convert to the plain function pointer in run. Each chooses
// a form that records, since a raising one would leave the loop at the first failure.
const FailingDirOperation kFailingOperations[] = {
    {u"SetCurrentDirectoryA()",
     [](const widestring& p) { return Recorded(KvLib::SetCurrentDirectory<KvLib::FileStatusBase>(p)); }},
    {u"CreateDirectoryA()", [](const widestring& p) { return Recorded(KvLib::CreateDirectory(Joined(p, u"/sub"))); }},
    {u"RemoveDirectoryA()", [](const widestring& p) { return Recorded(KvLib::RemoveDirectory(p)); }},
    {u"GetFileAttributesA()", [](const widestring& p) { DWORD a = 0; return Recorded(KvLib::GetFileAttributes(p, a)); }},
    {u"MoveFileA()", [](const widestring& p) { return Recorded(KvLib::MoveFileResult(p, Joined(p, u"2"))); }},
    {u"DeleteFileA()", [](const widestring& p) { return Recorded(KvLib::DeleteFileResult(p)); }},
};

TEST_P(KvLibDirTest, FailuresAreRecordedUnderTheAnsiName)
{
    for (const FailingDirOperation& operation : kFailingOperations) {
        const Outcome outcome = operation.run(m_dir.WidePath("missing"));
        EXPECT_EQ(outcome.functionName, operation.functionName);
        // Which of the two codes comes back depends on whether the last part of the path or a
        // directory above it is missing, as with "missing/sub".
        EXPECT_TRUE(outcome.errorCode == ERROR_FILE_NOT_FOUND || outcome.errorCode == ERROR_PATH_NOT_FOUND)
            << outcome.errorCode;
    }
    // The same operation without FileStatusBase as its policy raises instead of recording.
    EXPECT_THROW(KvLib::SetCurrentDirectory(m_dir.WidePath("missing")), KvLib::DirException);
}

INSTANTIATE_TEST_SUITE_P(Roads, KvLibDirTest, ::testing::Values(Road::Wide, Road::Ansi),
                         [](const auto& info) { return info.param == Road::Wide ? "Wide" : "Ansi"; });

} // namespace
