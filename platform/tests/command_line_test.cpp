/*
 * Checks that a process started with awkward arguments gets a Windows command line that splits
 * back into those same arguments. The test plays both roles. As the parent it sets an environment
 * variable and spawns its own executable with a filter naming this one test, then waits for the
 * exit status. The child sees the variable, splits what GetCommandLineW gives and compares it with
 * the argument vector that GoogleTest kept. A failed comparison reaches the parent as a nonzero
 * exit code.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Splits a command line by the Windows argument rules: blanks and tabs separate arguments outside quotes,
// 2n backslashes before a quote give n backslashes and a quote that opens or closes, 2n+1 give n and a quote.
std::vector<std::u16string> SplitArguments(std::u16string_view line)
{
    std::vector<std::u16string> arguments;
    std::size_t i = 0;
    const auto isBlank = [](char16_t unit) { return unit == u' ' || unit == u'\t'; };
    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i == line.size())
            return arguments;
        std::u16string argument;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || !isBlank(line[i]))) {
            std::size_t end = i;
            while (end < line.size() && line[end] == u'\\')
                ++end;
            const std::size_t backslashes = end - i;
            if (end < line.size() && line[end] == u'"') {
                // Three backslashes and a quote give one backslash and a literal quote; four and a
                // quote give two backslashes and switch quoting.
                argument.append(backslashes / 2, u'\\');
                if (backslashes % 2)
                    argument += u'"';
                else
                    inQuotes = !inQuotes;
                i = end + 1;
            } else if (backslashes) {
                argument.append(backslashes, u'\\');
                i = end;
            } else {
                argument += line[i++];
            }
        }
        // Pushed even when nothing was collected, so a bare pair of quotes yields an empty
        // argument.
        arguments.push_back(argument);
    }
}

std::u16string Utf8ToWide(const std::string& text)
{
    if (text.empty())
        return {};
    // UTF-16 never needs more units than UTF-8 has bytes, so this is room enough; the two bytes C3
    // A9 shrink to one unit.
    std::u16string wide(text.size(), u'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                             wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

// The test runs itself again with awkward arguments; the child compares the line with its argument vector.
constexpr char kChildVariable[] = "COMMAND_LINE_TEST_CHILD";

TEST(CommandLine, SplitsBackIntoItsArguments)
{
    if (std::getenv(kChildVariable)) {
        std::vector<std::u16string> expected;
        for (const std::string& argument : testing::internal::GetArgvs())
            expected.push_back(Utf8ToWide(argument));
        EXPECT_EQ(SplitArguments(GetCommandLineW()), expected);
        return;
    }
    std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=CommandLine.SplitsBackIntoItsArguments",
                                          "plain", "two words", "", "quote\"inside", "tail\\", "back\\\\\"slash",
                                          "tab\there", "\xC3\xA9"};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn finds the end of the vector by this null pointer.
    argv.push_back(nullptr);
    setenv(kChildVariable, "1", 1);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
    // Removed before the assertion, which may return early and would otherwise leave the variable
    // set for later tests.
    unsetenv(kChildVariable);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
