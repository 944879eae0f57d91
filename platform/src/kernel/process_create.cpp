// CreateProcessA over posix_spawn, and the process objects: a reaper thread per child waits for
// it, gives the terminal back after the last running child and then signals the object.
#include "console/child_terminal.h"
#include "console/console_state.h"
#include "kernel/errno_map.h"
#include "kernel/exit_code.h"
#include "kernel/fail.h"
#include "kernel/process_arguments.h"
#include "kernel/waitable.h"

#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {
namespace {

// A child process as a waitable object, signalled once it has ended and been reaped.
class KernelProcess : public Waitable {
public:
    explicit KernelProcess(pid_t pid) : m_pid(pid) {}
    const char* KindName() const override { return "process"; }

    // With WaitLock() held:
    bool IsSignalled(DWORD) const override { return m_ended; }
    DWORD ExitCode() const { return m_ended ? m_exitCode : static_cast<DWORD>(STILL_ACTIVE); }
    void End(int status)
    {
        if (m_terminated)
            m_exitCode = m_terminateCode;
        else if (WIFEXITED(status))
            m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else
            m_exitCode = 128 + static_cast<DWORD>(WTERMSIG(status));
        m_ended = true;
        WakeWaiters();
    }
    // False when the child has already ended.
    bool Terminate(UINT exitCode)
    {
        if (m_ended)
            return false;
        if (!m_terminated) {
            m_terminated = true;
            m_terminateCode = exitCode;
            kill(m_pid, SIGKILL);
        }
        return true;
    }

private:
    const pid_t m_pid;
    bool m_ended = false;
    bool m_terminated = false;
    DWORD m_exitCode = 0;
    DWORD m_terminateCode = 0;
};

// The children that share the terminal; the first takes it from the console, the last gives it back.
std::mutex g_childrenLock;
int g_runningChildren = 0;
bool g_terminalHanded = false; // the console had a terminal and handed it over

bool ConsoleHasTerminal()
{
    console::Console& console = console::TheConsole();
    std::lock_guard guard(console.lock);
    return console.outputFd >= 0 || console.inputFd >= 0;
}

void ChildStarting()
{
    std::lock_guard guard(g_childrenLock);
    if (g_runningChildren++ == 0 && ConsoleHasTerminal()) {
        console::SuspendTerminal();
        g_terminalHanded = true;
    }
}

void ChildEnded()
{
    std::lock_guard guard(g_childrenLock);
    if (--g_runningChildren == 0 && g_terminalHanded) {
        g_terminalHanded = false;
        console::ResumeTerminal();
    }
}

// Spawns argv with the standard descriptors only and the default signal state; 0 or an errno.
int Spawn(const std::vector<std::string>& arguments, pid_t& pid)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Waits for the child's end without reaping it, so that TerminateProcess (under the wait lock)
// never signals a reused pid; reaps it once the object is marked ended.
void Reap(pid_t pid, std::shared_ptr<KernelProcess> process)
{
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    ChildEnded();
    std::lock_guard lock(WaitLock());
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    process->End(status);
}

} // namespace
} // namespace platform

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                           BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                           LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation)
{
    using namespace platform;
    if (lpStartupInfo == nullptr || lpProcessInformation == nullptr
        || (lpApplicationName == nullptr && lpCommandLine == nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    if (dwCreationFlags != 0 || lpEnvironment != nullptr || lpCurrentDirectory != nullptr
        || (lpStartupInfo->dwFlags & STARTF_USESTDHANDLES) != 0)
        return Fail(ERROR_NOT_SUPPORTED);
    bool unsupported = false;
    const auto arguments = ChildArguments(lpApplicationName, lpCommandLine ? lpCommandLine : "", unsupported);
    if (!arguments)
        return Fail(unsupported ? ERROR_NOT_SUPPORTED : ERROR_FILE_NOT_FOUND);

    ChildStarting();
    pid_t pid = 0;
    if (const int error = Spawn(*arguments, pid); error != 0) {
        ChildEnded();
        return Fail(error == ENOENT || error == ENOTDIR ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(error));
    }
    auto process = std::make_shared<KernelProcess>(pid);
    HANDLE processHandle = InsertHandle(process);
    HANDLE threadHandle = processHandle ? InsertHandle(process) : nullptr;
    std::thread(Reap, pid, process).detach();
    if (!threadHandle) {
        if (processHandle)
            RemoveHandle(processHandle);
        return FALSE; // the child runs on and is reaped; the table was full
    }
    lpProcessInformation->hProcess = processHandle;
    lpProcessInformation->hThread = threadHandle;
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    return platform::ReportExitCode<platform::KernelProcess>(hProcess, lpExitCode);
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    using namespace platform;
    auto process = ResolveHandleAs<KernelProcess>(hProcess);
    if (!process)
        return FALSE;
    std::lock_guard lock(WaitLock());
    return process->Terminate(uExitCode) ? TRUE : Fail(ERROR_ACCESS_DENIED);
}
