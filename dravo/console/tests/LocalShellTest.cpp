// The local shell record: active while a child starts or runs and for two seconds after.
#include "dravo/console/LocalShell.h"

#include <gtest/gtest.h>

namespace {

DateTime After(DateTime time, int64_t milliseconds) { return DateTime(time.Microseconds() + milliseconds * 1000); }

TEST(LocalShellTest, ActiveForTwoSecondsAfterTheEnd)
{
    LocalShell shell;
    EXPECT_FALSE(shell.IsActiveAt(DateTime(LocalShell::AfterEndMs * 1000)));
    shell.Begin();
    EXPECT_TRUE(shell.IsActive());
    shell.End(); // no child stored: only the flag and the time
    const DateTime end = shell.EndTime();
    EXPECT_TRUE(shell.IsActiveAt(After(end, 1999)));
    EXPECT_FALSE(shell.IsActiveAt(After(end, 2000)));
    // A clock set back keeps it active until the end time has again passed by two seconds.
    EXPECT_TRUE(shell.IsActiveAt(After(end, -60000)));
}

TEST(LocalShellTest, EndTerminatesARunningChild)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    char commandLine[] = "cmd.exe /c exec sleep 60";
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
    HANDLE watch = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), info.hProcess, GetCurrentProcess(), &watch, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    {
        LocalShell shell;
        shell.Begin();
        shell.SetChild(info.hProcess, info.hThread);
    } // destroyed with the child still running
    // The child sleeps for a minute: ended within half of it, it was ended by the record, which gives
    // exit code 0 (a child killed from outside reports 128 plus the signal).
    const DWORD waited = WaitForSingleObject(watch, 30000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(watch, 1); // not left running after the test
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the child still runs";
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(watch, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(watch);
}

} // namespace
