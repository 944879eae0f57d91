// CreateFile: dispositions and their last errors, read-only refusals, directories and path forms.
#include "file_test_support.h"

#include <sys/stat.h>

namespace {

// Opens real files in a scratch directory through CreateFile and checks the returned handle, the
// last error and what is left on disk. A table of dispositions feeds one parameterised test, which
// prepares the file, opens it and compares the outcome with its row. The other tests use small
// local tables or straight sequences for bad arguments, directories, read-only files, access
// rights and path forms. The last error is read right after the call under test, since a later
// call may replace it.
struct DispositionCase {
    const char* name;
    DWORD disposition;
    bool existsBefore;
    bool succeeds;
    // Checked on success too: NO_ERROR means the call must set that value itself.
    DWORD lastError;
    const char* contentAfter; // nullptr: the file does not exist afterwards
};

// Each disposition appears with the file absent and present. CREATE_ALWAYS and OPEN_ALWAYS succeed
// on an existing file yet report ERROR_ALREADY_EXISTS, so the caller can tell opened from created.
// Only the content separates those two rows: "" after the first, "old" after the second.
const DispositionCase kDispositionCases[] = {
    {"CreateNewAbsent", CREATE_NEW, false, true, NO_ERROR, ""},
    {"CreateNewExisting", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
    {"CreateAlwaysAbsent", CREATE_ALWAYS, false, true, NO_ERROR, ""},
    {"CreateAlwaysExisting", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
    {"OpenExistingAbsent", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    {"OpenExistingExisting", OPEN_EXISTING, true, true, NO_ERROR, "old"},
    {"OpenAlwaysAbsent", OPEN_ALWAYS, false, true, NO_ERROR, ""},
    {"OpenAlwaysExisting", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
    {"TruncateExistingAbsent", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    {"TruncateExistingExisting", TRUNCATE_EXISTING, true, true, NO_ERROR, ""},
};

class CreateDisposition : public FileTest, public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(CreateDisposition, ResultLastErrorAndContent)
{
    const auto& c = GetParam();
    // The text "old" lets the final check tell a kept file from an emptied one.
    if (c.existsBefore)
        WriteText("f", "old");
    // No row expects this value, so a success that leaves the last error untouched fails the
    // NO_ERROR rows.
    SetLastError(12345);
    // Write access is asked for in every row because TRUNCATE_EXISTING is refused without it.
    HandleCloser file(Open("f", GENERIC_READ | GENERIC_WRITE, 0, c.disposition));
    EXPECT_EQ(file.Get() != INVALID_HANDLE_VALUE, c.succeeds);
    EXPECT_EQ(GetLastError(), c.lastError);
    // An absent file and an empty one are different outcomes, so null is handled before any
    // comparison with "".
    if (c.contentAfter == nullptr) {
        EXPECT_FALSE(Exists("f"));
    } else {
        EXPECT_EQ(ReadText("f"), c.contentAfter);
    }
}

// The row's name becomes the test's suffix, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, CreateDisposition, ::testing::ValuesIn(kDispositionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, CreateRejectsBadArgumentsAndMissingParents)
{
    // Dispositions 0 and 6 lie just outside the valid range, CREATE_NEW (1) to TRUNCATE_EXISTING
    // (5). Share value 0x80 is none of the read (1), write (2) and delete (4) bits.
    struct Case {
        const char* name;
        DWORD access;
        DWORD share;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"f", GENERIC_READ, 0, 0, ERROR_INVALID_PARAMETER},
        {"f", GENERIC_READ, 0, 6, ERROR_INVALID_PARAMETER},
        {"f", GENERIC_READ, 0x80, OPEN_ALWAYS, ERROR_INVALID_PARAMETER},
        {"f", GENERIC_READ, 0, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER}, // needs write access
        {"missing/f", GENERIC_WRITE, 0, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"missing/f", GENERIC_READ, 0, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"missing", GENERIC_READ, 0, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        // A name ending in a separator is a folder's: missing, or a file, the path is not found.
        {"missing/", GENERIC_WRITE, 0, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"missing/", GENERIC_READ, 0, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"f/", GENERIC_WRITE, 0, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"f/g", GENERIC_WRITE, 0, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
    };
    // The rows on "f" need a real file, so that the refusal comes from the argument or the path
    // form and not from a missing name.
    WriteText("f", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.name, c.access, c.share, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // None of the refused calls may have emptied or replaced the file.
    EXPECT_EQ(ReadText("f"), "x");
}

TEST_F(FileTest, DirectoriesOpenOnlyWithBackupSemantics)
{
    ASSERT_TRUE(CreateDirectoryA(Path("d").c_str(), nullptr));
    // Without the flag an existing directory is refused as access denied, not reported as missing.
    EXPECT_EQ(Open("d", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The flag permits opening, not creating: a directory occupies the name just as a file would.
    EXPECT_EQ(Open("d", GENERIC_READ, 0, CREATE_NEW, FILE_FLAG_BACKUP_SEMANTICS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // Access, share mode and disposition equal those of the first refused open; the flag alone
    // makes the difference.
    HandleCloser dir(Open("d", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    ASSERT_NE(dir.Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(dir.Get()), static_cast<DWORD>(FILE_TYPE_DISK));
}

// Tests run as root, so the layer itself must refuse writes to read-only files.
TEST_F(FileTest, ReadOnlyFilesRefuseWritingEvenForRoot)
{
    WriteText("ro", "keep");
    ASSERT_TRUE(SetFileAttributesA(Path("ro").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA(Path("ro").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // CREATE_ALWAYS is refused even with read access alone, because it would empty the file.
    // FILE_APPEND_DATA shows that a partial write right counts as writing.
    struct Case {
        DWORD access;
        DWORD disposition;
    } refused[] = {
        {GENERIC_WRITE, OPEN_EXISTING},
        {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
        {GENERIC_WRITE, CREATE_ALWAYS},
        {GENERIC_READ, CREATE_ALWAYS},
        {GENERIC_WRITE, TRUNCATE_EXISTING},
        {FILE_APPEND_DATA, OPEN_EXISTING},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << std::hex << c.access << " " << c.disposition);
        EXPECT_EQ(Open("ro", c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // CREATE_ALWAYS and TRUNCATE_EXISTING must be refused before they cut the file, not after.
    EXPECT_EQ(ReadText("ro"), "keep");
    EXPECT_FALSE(DeleteFileA(Path("ro").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // This handle is still open when the file is deleted below, which Windows sharing rules allow
    // only with FILE_SHARE_DELETE.
    HandleCloser reader(Open("ro", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING));
    EXPECT_NE(reader.Get(), INVALID_HANDLE_VALUE);
    // The attribute must be cleared first: with it set, the same deletion failed above.
    ASSERT_TRUE(SetFileAttributesA(Path("ro").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(Path("ro").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA(Path("ro").c_str()));
}

TEST_F(FileTest, CreatedReadOnlyFileKeepsItsWritableHandle)
{
    // Read-only governs later opens. The handle that creates the file keeps the write access it
    // asked for.
    HandleCloser file(Open("new", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY));
    ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file.Get(), "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(GetFileAttributesA(Path("new").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

TEST_F(FileTest, HandlesKeepToTheirAccess)
{
    WriteText("f", "data");
    char buffer[4];
    // Starting at 99 shows that the refused write sets the count to 0.
    DWORD count = 99;
    HandleCloser reader(Open("f", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    EXPECT_FALSE(WriteFile(reader.Get(), "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(count, 0u);
    // Moving the end changes the file, so it needs write access like WriteFile.
    EXPECT_FALSE(SetEndOfFile(reader.Get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HandleCloser writer(Open("f", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    EXPECT_FALSE(ReadFile(writer.Get(), buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileTest, WindowsPathFormsReachTheSameFile)
{
    WriteText("plain", "same");
    // Builds a Windows form of the host path: "/a/plain" becomes "C:\a\plain".
    std::string windowsPath = "C:" + Path("plain");
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    HandleCloser file(CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
    char buffer[8] = {};
    DWORD count = 0;
    ASSERT_TRUE(ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "same");
}

TEST_F(FileTest, WideNamesAreUtf8OnDisk)
{
    // The last character lies beyond 16 bits, so it takes two UTF-16 units, D83D DE00, and four
    // bytes on disk, F0 9F 98 80.
    std::u16string wide = Widen(Path("")) + u"gr\u00FC\u00DF-\U0001F600";
    HandleCloser file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Exists("gr\xC3\xBC\xC3\x9F-\xF0\x9F\x98\x80"));

    std::u16string lone = wide.substr(0, wide.size() - 1); // the high surrogate alone
    // Half a surrogate pair has no UTF-8 form, so the name is refused instead of being stored
    // altered.
    EXPECT_EQ(CreateFileW(lone.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

} // namespace
