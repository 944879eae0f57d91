// The assertion handler: the box's text, the source name, and only the failing thread ends.
#include "foundation/AssertionFailed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using AssertionSource::Make;

constexpr bool SameText(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (*a == '\0')
            return true;
    return false;
}

constexpr const char* kHeader = "/src/tree/foundation/AssertionFailed.h";
static_assert(SameText(Make("/src/tree/DuDarLib/datavect.h", kHeader).text, "DuDarLib\\datavect"));
static_assert(SameText(Make("/src/tree/mulib/DllLoader.cpp", kHeader).text, "mulib\\DllLoader"));
static_assert(SameText(Make("/src/tree/ssh2/sshlib/a.b/Packet.cpp", kHeader).text, "ssh2\\sshlib\\a.b\\Packet"));
// outside the source root the path is kept whole, without its extension
static_assert(SameText(Make("/elsewhere/x.cpp", kHeader).text, "\\elsewhere\\x"));
static_assert(SameText(Make("/src/tree/Makefile", kHeader).text, "Makefile"));

constexpr DWORD kWaitMs = 60000;

DWORD RunOnThread(LPTHREAD_START_ROUTINE routine, LPVOID parameter = nullptr)
{
    HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, kWaitMs), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeThread(thread, &exitCode);
    CloseHandle(thread);
    return exitCode;
}

std::string ModulePath()
{
    char path[101] = {};
    GetModuleFileNameA(nullptr, path, 100);
    return path;
}

// The failing line's number, for the expected text.
unsigned g_assertLine = 0;

DWORD WINAPI FailCheck(LPVOID)
{
    g_assertLine = __LINE__ + 1;
    ASSERT(1 + 1 == 3);
    return 0; // never reached
}

TEST(AssertionFailed, EndsOnlyTheFailingThreadAfterTheBox)
{
    testing::internal::CaptureStderr();
    const DWORD exitCode = RunOnThread(FailCheck);
    const std::string shown = testing::internal::GetCapturedStderr();

    EXPECT_EQ(exitCode, 34821u);
    const std::string text = "Assertion failed in module '" + ModulePath() + "', PID " +
                             std::to_string(GetCurrentProcessId()) +
                             ", source file 'foundation\\tests\\AssertionFailedTest', line " +
                             std::to_string(g_assertLine) +
                             ":\r\n1 + 1 == 3\r\nThe asserting thread will be terminated.";
    EXPECT_EQ(shown, "Assertion failed\n" + text + "\n");
}

// The thread ends inside the handler, so the condition belongs to the test.
DWORD WINAPI FailLongCondition(LPVOID condition)
{
    AssertionFailed(static_cast<const std::string*>(condition)->c_str(), "DuDarLib\\datavect", 7);
}

TEST(AssertionFailed, LongConditionIsCutAndEachThreadShowsItsOwnBox)
{
    std::string condition(2000, 'c');
    testing::internal::CaptureStderr();
    HANDLE threads[2];
    for (HANDLE& thread : threads)
        thread = CreateThread(nullptr, 0, FailLongCondition, &condition, 0, nullptr);
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, kWaitMs), WAIT_OBJECT_0);
    const std::string shown = testing::internal::GetCapturedStderr();
    for (HANDLE thread : threads) {
        DWORD exitCode = 0;
        GetExitCodeThread(thread, &exitCode);
        EXPECT_EQ(exitCode, AssertionExitCode);
        CloseHandle(thread);
    }

    // two boxes of one caption line and one text line each, the text cut at 1,023 characters
    const std::string prefix = "Assertion failed in module '" + ModulePath() + "', PID " +
                               std::to_string(GetCurrentProcessId()) +
                               ", source file 'DuDarLib\\datavect', line 7:\r\n";
    const std::string text = prefix + std::string(1023 - prefix.size(), 'c');
    EXPECT_EQ(shown, "Assertion failed\n" + text + "\nAssertion failed\n" + text + "\n");
}

} // namespace
