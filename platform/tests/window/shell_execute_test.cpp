// ShellExecuteA "open": which targets reach the opener, in which form, and the failure values.
#include <shellapi.h>
#include <window_layer.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Calls ShellExecuteA and checks what it hands to the opener. An observer installed by the fixture
// receives each target and RecordOpen stores it here, so the tests can compare exact strings.
// Failures are judged by the returned code and the last error. The last test removes the observer
// to reach the search for a real opener.
std::vector<std::string> opened;

void RecordOpen(const char* target) { opened.emplace_back(target); }

// ShellExecuteA returns a number dressed as a handle: above 32 means success, anything lower is an
// error code.
uintptr_t Code(HINSTANCE result) { return reinterpret_cast<uintptr_t>(result); }

// Every test gets a temporary folder with docs/index.html and a file named "-v", plus the
// recording observer. The observer found at the start is kept and put back afterwards, even when a
// test has replaced it.
class ShellExecuteTest : public testing::Test {
protected:
    void SetUp() override
    {
        opened.clear();
        previous = platform::SetShellOpenObserver(RecordOpen);
        std::filesystem::create_directories(folder / "docs");
        std::ofstream(folder / "docs" / "index.html") << "<p>";
        std::ofstream(folder / "-v") << "x";
    }
    void TearDown() override
    {
        platform::SetShellOpenObserver(previous);
        std::filesystem::remove_all(folder);
    }

    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("shell_execute_test_" + std::to_string(getpid()));
    platform::ShellOpenObserver previous = nullptr;
};

TEST_F(ShellExecuteTest, UrlsAreHandedOnUnchangedForTheOpenVerb)
{
    // The cast gives the list one element type, as a bare nullptr beside string literals would not
    // deduce. A null verb means the default one, and case does not matter.
    for (LPCSTR verb : {static_cast<LPCSTR>(nullptr), "open", "Open"}) {
        SCOPED_TRACE(verb ? verb : "(null)");
        opened.clear();
        // The space, "?" and "&" must arrive as they are, neither escaped nor cut.
        EXPECT_GT(Code(ShellExecuteA(nullptr, verb, "https://example.org/a?b=c d", nullptr, nullptr,
                                     SW_SHOWNORMAL)), 32u);
        EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a?b=c d"});
    }
}

TEST_F(ShellExecuteTest, DocumentPathsBecomeAbsoluteLinuxPaths)
{
    // In the first case only the last separator is a backslash, so a path mixing both kinds has to
    // work. The "-v" case must come out with its folder in front, so that it starts with "/" and
    // not with a dash.
    const std::string docs = (folder / "docs").string();
    struct Case {
        std::string target;
        std::string directory;
        std::string expected;
    } cases[] = {
        {docs + "\\index.html", "", docs + "/index.html"},        // Windows separators
        {"docs\\index.html", folder.string(), docs + "/index.html"}, // relative to the directory
        {"-v", folder.string(), (folder / "-v").string()},        // never read as an option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        opened.clear();
        EXPECT_GT(Code(ShellExecuteA(nullptr, "open", c.target.c_str(), "ignored", c.directory.c_str(),
                                     SW_SHOWNORMAL)), 32u);
        EXPECT_EQ(opened, std::vector<std::string>{c.expected});
    }
}

TEST_F(ShellExecuteTest, FailuresReturnTheirCodeAndLeaveItAsLastError)
{
    // The two codes differ by what is missing: docs exists, so only the file is absent; "none"
    // does not exist, so the path itself is wrong.
    const std::string missingFile = (folder / "docs" / "missing.html").string();
    const std::string missingFolder = (folder / "none" / "missing.html").string();
    struct Case {
        LPCSTR verb;
        LPCSTR target;
        uintptr_t code;
    } cases[] = {
        {"print", "https://example.org/", SE_ERR_NOASSOC}, // only "open" is known
        {"openx", "https://example.org/", SE_ERR_NOASSOC},
        {"open", "", ERROR_FILE_NOT_FOUND},
        {"open", nullptr, ERROR_FILE_NOT_FOUND},
        {"open", missingFile.c_str(), ERROR_FILE_NOT_FOUND},
        {"open", missingFolder.c_str(), ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target ? c.target : "(null)");
        // Cleared for each case, so a code left by the case before cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.target, nullptr, nullptr, SW_SHOWNORMAL)), c.code);
        EXPECT_EQ(GetLastError(), c.code);
    }
    // None of the failing calls may have reached the opener.
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShellExecuteTest, MissingOpenerIsNoAssociation)
{
    platform::SetShellOpenObserver(nullptr);
    // Copied into a string, since the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", folder.string().c_str(), 1); // no xdg-open there
    const HINSTANCE result = ShellExecuteA(nullptr, "open", "https://example.org/", nullptr, nullptr,
                                           SW_SHOWNORMAL);
    // PATH is restored before the result is checked, so a failed expectation cannot leave the
    // changed value behind.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(Code(result), static_cast<uintptr_t>(SE_ERR_NOASSOC));
}

} // namespace
