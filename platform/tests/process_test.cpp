// Child processes: the command shell mapped to this system's, exit codes, waits, termination and
// the descriptors a child gets.
#include "kernel/process_arguments.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Starts a process on construction and owns its two handles until destruction. A failed start is
// kept in error, so tests can check it on a temporary.
struct Child {
    PROCESS_INFORMATION info{};
    BOOL created = FALSE;
    DWORD error = 0;

    // Takes the command line by value because CreateProcessA wants a writable buffer.
    explicit Child(std::string commandLine)
    {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        created = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &info);
        // Read right after the call, before anything else can replace the last error.
        error = created ? 0 : GetLastError();
    }
    ~Child()
    {
        if (created) {
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    // Waits first, since a running process would report STILL_ACTIVE as its code.
    DWORD WaitForExitCode() const
    {
        EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
        return code;
    }
};

TEST(ProcessTest, CommandShellRunsTheRestOfTheLineAndReportsItsExitCode)
{
    // In the third case the shell kills itself with SIGTERM, signal 15, and the expected code
    // follows the shell convention of 128 plus the signal: 143.
    const std::pair<const char*, DWORD> cases[] = {
        {"cmd.exe /c exit 3", 3},
        {"CMD /C test \"a b\" = \"a b\"", 0}, // the text reaches the shell as it stands
        {"cmd.exe /c kill -TERM $$", 128 + 15},
        {"/bin/sh -c \"exit 7\"", 7},         // any other program by the argument rules
    };
    for (const auto& [line, code] : cases) {
        Child child(line);
        ASSERT_TRUE(child.created) << line << ": error " << child.error;
        EXPECT_EQ(child.WaitForExitCode(), code) << line;
        // A zero timeout only polls, so the thread handle must already be signalled once the
        // process has ended.
        EXPECT_EQ(WaitForSingleObject(child.info.hThread, 0), WAIT_OBJECT_0) << "the thread handle too";
    }
}

TEST(ProcessTest, RunningChildIsStillActiveUntilTerminated)
{
    // exec replaces the shell with sleep, so TerminateProcess ends the sleeping program itself and
    // leaves no grandchild running.
    Child child("cmd.exe /c exec sleep 60");
    ASSERT_TRUE(child.created);
    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(child.info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(GetExitCodeProcess(child.info.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    ASSERT_TRUE(TerminateProcess(child.info.hProcess, 42));
    // The code handed to TerminateProcess is what the exit code query returns.
    EXPECT_EQ(child.WaitForExitCode(), 42u);
    // The process has already ended, so a second termination is refused.
    EXPECT_FALSE(TerminateProcess(child.info.hProcess, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(ProcessTest, FailuresSetTheLastError)
{
    EXPECT_EQ(Child("command.com").error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Child("no-such-program-here x").error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The shell is recognised here, but of its switches /k has no mapping, hence a different error
    // from a missing program.
    EXPECT_EQ(Child("cmd.exe /k dir").error, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    DWORD code = 0;
    // A valid handle of the wrong kind, a thread, is refused like an invalid one.
    EXPECT_FALSE(GetExitCodeProcess(GetCurrentThread(), &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ProcessTest, ChildGetsOnlyTheStandardDescriptors)
{
    // Without O_CLOEXEC this descriptor would survive an exec, so its absence in the child shows
    // that starting the process closes it.
    const int leaked = open("/dev/null", O_RDONLY); // not close-on-exec
    ASSERT_GE(leaked, 3);
    // The child exits with 1 if the extra descriptor is open. Otherwise its code is that of the
    // last test, which is 0 only if standard error is open.
    Child child("cmd.exe /c test -e /proc/self/fd/" + std::to_string(leaked) + " && exit 1; test -e /proc/self/fd/2");
    close(leaked);
    ASSERT_TRUE(child.created);
    EXPECT_EQ(child.WaitForExitCode(), 0u);
}

TEST(ProcessArgumentsTest, WindowsArgumentRules)
{
    using Args = std::vector<std::string>;
    // The C++ literals double each backslash. The third line really holds a\\\"b: three
    // backslashes are 2*1+1, so one backslash and a plain quote remain.
    const std::pair<const char*, Args> cases[] = {
        {"prog a b", Args{"prog", "a", "b"}},
        {"\"C:\\Program Files\\x\" \"a b\"  c", Args{"C:\\Program Files\\x", "a b", "c"}},
        {"p a\\\\\\\"b", Args{"p", "a\\\"b"}},     // 2n+1 backslashes: n and a quote
        {"p \"a\\\\\" b", Args{"p", "a\\", "b"}},  // 2n backslashes: n, the quote closes
        {"p a\\b\\\\c", Args{"p", "a\\b\\\\c"}},   // backslashes elsewhere stay
        {"p \"a\"\"b\"", Args{"p", "a\"b"}},       // "" inside quotes
        {"p \"\"", Args{"p", ""}},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(platform::SplitCommandLine(line), expected) << line;

    bool unsupported = false;
    // Without /c the shell is interactive and comes from SHELL, with /bin/sh as the fallback. With
    // /c it is /bin/sh, and the text after the switch stays one argument with its quotes and inner
    // spaces.
    setenv("SHELL", "/bin/bash", 1);
    EXPECT_EQ(*platform::ChildArguments(nullptr, "cmd.exe", unsupported), Args{"/bin/bash"});
    unsetenv("SHELL");
    EXPECT_EQ(*platform::ChildArguments(nullptr, "cmd.exe", unsupported), Args{"/bin/sh"});
    EXPECT_EQ(*platform::ChildArguments(nullptr, "cmd.exe /c  echo \"x\"  y", unsupported),
              (Args{"/bin/sh", "-c", "echo \"x\"  y"}));
    // The program path goes through the path mapping, which drops the drive and turns the
    // separators.
    EXPECT_EQ(*platform::ChildArguments(nullptr, "C:\\tools\\prog.bin -v", unsupported), (Args{"/tools/prog.bin", "-v"}));
}

} // namespace
