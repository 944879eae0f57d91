// FindFirstFile/FindNextFile: wildcards, the listing's end, find data and missing directories.
#include "file_test_support.h"

#include <vector>

namespace {

// Searches a small scratch directory with FindFirstFile and FindNextFile and checks names, errors
// and find data. The fixture fills the directory, and List runs one whole search: the first call
// yields the handle and the first name, later calls continue to the end, and the handle is closed.
// A table pairs patterns with exact ordered results, so it fixes both matching and sorting. Tests
// that look at the find data, a second close or wide names call the search functions directly.
class FindFiles : public FileTest {
protected:
    void SetUp() override
    {
        // The names cover mixed case, a missing extension, several dots, a single letter and a
        // leading dot.
        for (const char* name : {"a.txt", "B.TXT", "readme", "data.tar.gz", "x", ".hidden"})
            WriteText(name, "1234");
        ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    }

    // Every name the search lists, in order; empty with the error of FindFirstFile on failure.
    std::vector<std::string> List(const std::string& pattern, DWORD* firstError = nullptr)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(Path(pattern).c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) {
            if (firstError != nullptr)
                *firstError = GetLastError();
            return names;
        }
        // FindFirstFile has already filled in an entry, so it is stored before the first
        // FindNextFile overwrites it.
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(search, &data));
        // The loop stops on any failure; this confirms that the cause was the end of the listing.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(search));
        return names;
    }
};

using Names = std::vector<std::string>;

struct PatternCase {
    const char* pattern;
    Names expected;
};

const PatternCase kPatternCases[] = {
    {"*", {".", "..", ".hidden", "a.txt", "B.TXT", "data.tar.gz", "readme", "sub", "x"}},
    {"*.*", {".", "..", ".hidden", "a.txt", "B.TXT", "data.tar.gz", "readme", "sub", "x"}},
    {"*.txt", {"a.txt", "B.TXT"}},
    {"*.TxT", {"a.txt", "B.TXT"}},
    {"?", {".", "x"}},
    {"??", {".."}},
    {"readme.*", {"readme"}},
    {"*.gz", {"data.tar.gz"}},
    {"*.tar.*", {"data.tar.gz"}},
    {"R*", {"readme"}},
    {"*e*", {".hidden", "readme"}},
    {"?.t?t", {"a.txt", "B.TXT"}},
    {"SUB", {"sub"}},
    {"a.txt", {"a.txt"}},
};

class FindPattern : public FindFiles, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(FindPattern, ListsMatchingNames) { EXPECT_EQ(List(GetParam().pattern), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Table, FindPattern, ::testing::ValuesIn(kPatternCases));

TEST_F(FindFiles, NothingMatchingAndMissingDirectories)
{
    // An existing directory with no match gives "file not found"; a parent that is missing or is a
    // file gives "path not found". "a.txt?" fails because "?" needs a character to match.
    struct Case {
        const char* pattern;
        DWORD error;
    } cases[] = {
        {"nomatch*", ERROR_FILE_NOT_FOUND},
        {"a.txt?", ERROR_FILE_NOT_FOUND},
        {"sub/", ERROR_FILE_NOT_FOUND},
        {"missing/*", ERROR_PATH_NOT_FOUND},
        {"a.txt/*", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        DWORD error = 0;
        EXPECT_TRUE(List(c.pattern, &error).empty());
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(FindFiles, FindDataCarriesAttributesSizesAndTimes)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(Path("a.txt").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.cAlternateFileName[0], '\0');
    // The find data and GetFileTime must give the same write time for one file, down to the low
    // part.
    HandleCloser file(Open("a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    FILETIME write{};
    ASSERT_TRUE(GetFileTime(file.Get(), nullptr, nullptr, &write));
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, write.dwLowDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, write.dwHighDateTime);
    // The pattern has no wildcard, so the listing ends after its single match.
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    // The first close ended the search, so its handle must now be refused.
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    search = FindFirstFileA(Path("s*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(FindClose(search));
}

TEST_F(FindFiles, WideSearchGivesUtf16Names)
{
    WriteText("\xC3\xA4pfel.txt", "x"); // "äpfel.txt"
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((Widen(Path("")) + u"\u00C4*.TXT").c_str(), &data);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE); // case is folded for ASCII letters only
    // "?" stands for one character, not one byte: the first letter takes two bytes in UTF-8, C3
    // A4.
    search = FindFirstFileW((Widen(Path("")) + u"?pfel.*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"\u00E4pfel.txt");
    EXPECT_EQ(data.cAlternateFileName[0], u'\0');
    EXPECT_TRUE(FindClose(search));
}

} // namespace
