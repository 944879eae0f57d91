// What the tests of big transfers share: random file bytes, comparisons that do not print megabytes,
// a program run in the background, and the waits on the files and the server they need.
#pragma once

#include "dravo/interpreter/tests/InterpreterSupport.h"

#include <chrono>
#include <functional>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace interpretertest {

// The size of the file at path, or -1 while it is missing.
inline long long SizeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

inline std::string RandomBinary(size_t size, std::mt19937& random)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// A shell command run in the background (one that execs its program, so the pid is the program's),
// killed and reaped with the object.
class BackgroundRun {
public:
    explicit BackgroundRun(const std::string& command)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~BackgroundRun() { Kill(); }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Reaps the program once it has ended; its exit status is then Status().
    bool Running()
    {
        if (m_pid <= 0 || m_status != kRunning)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0)
            return true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    // The exit status once Running() has seen the end; -1 after a signal.
    int Status() const { return m_status; }
    // SIGKILL; true when the program was still running.
    bool Kill()
    {
        if (m_pid <= 0)
            return false;
        const bool running = Running() && ::kill(m_pid, SIGKILL) == 0;
        if (running)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return running;
    }

private:
    static constexpr int kRunning = -2;
    pid_t m_pid = -1;
    int m_status = kRunning;
};

// "same" or where the two first differ, without printing megabytes.
inline std::string Comparison(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return "same";
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return "differs from byte " + std::to_string(at) + " (" + std::to_string(actual.size()) + " bytes, expected " +
           std::to_string(expected.size()) + ")";
}

// The sshd listener has no connection left: a session that ended on the client's side has ended on
// the server too.
inline bool NoSessionLeft(const std::string& serverDir)
{
    const std::string pid = Shell("tr -cd 0-9 < " + serverDir + "/sshd.pid");
    return !pid.empty() && Shell("pgrep -P " + pid + " || true").empty();
}

} // namespace interpretertest
