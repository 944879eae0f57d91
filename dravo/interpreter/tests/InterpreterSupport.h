// The interpreter tests' runs of dravo itself against a throw-away sshd: a remote directory the test
// account owns, a local directory the program runs in, and the command line that logs in.
#pragma once

#include "testsupport/dravo/SessionTestSupport.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace interpretertest {

using namespace testsupport;
using namespace sessiontest;

// The status the shell sees for an exit code: its low 8 bits, every command-list code above 1023
// arriving as 255.
inline int ShellStatus(int code) { return (code > 1023 ? 1023 : code) & 0xFF; }

// Polls every 2 ms until done() holds; false at the limit.
inline bool PollUntilTrue(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline bool Exists(const std::string& path) { return Shell("test -e '" + path + "' && echo y") == "y\n"; }
inline bool IsLink(const std::string& path) { return Shell("test -L '" + path + "' && echo y") == "y\n"; }

class DravoRun : public testing::Test {
protected:
    // The server of every test of the suite; extra configuration for its sshd.
    static void StartServer(const std::string& config = kSftp)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        peer = new SshTest::SshdPeer(config);
    }
    static void SetUpTestSuite() { StartServer(); }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(peer->Available()) << peer->Failure();
        Shell("mkdir " + Remote() + " && chown " + SshTest::kSshdUser + " " + remote.Path() + " " + Remote());
    }

    // The test account's directory on the server side.
    std::string Remote() const { return remote.Path() + "/r"; }
    // Files of the server side, made as the test account would.
    void RemoteFile(const std::string& name, const std::string& text) const
    {
        WriteFile(Remote() + "/" + name, text);
        Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + Remote());
    }

    // dravo logged in to the server, run in the local directory with the given arguments and input.
    Outcome Dravo(const std::string& arguments, const std::string& input = "/dev/null") const
    {
        Outcome run;
        Shell("cd " + local.Path() + " && " + Login() + " " + arguments + " > " + output.File("out") + " 2>&1 < " +
                  input,
              &run.status);
        run.output = ReadFile(output.File("out"));
        return run;
    }
    // The command line up to the program's own parameters.
    virtual std::string Login() const
    {
        return Environment(output) + BuiltProgram("dravo") + " " + Target(ConnectPort()) + TrustHostKeys(*peer) +
               " -pw=" + SshTest::kSshdPassword;
    }
    // The port dravo connects to: the server's, unless a test puts something between the two.
    virtual unsigned int ConnectPort() const { return peer->Port(); }
    // The command of a TerminalSession: dravo logged in, run in the local directory with /bin/sh as
    // its local shell (prompt kLocalShellPrompt), then "exit-status=" and its exit code. The "$" is
    // escaped from the shell that starts tmux, so the code is the program's, not that shell's.
    std::string TerminalLogin() const
    {
        return "cd " + local.Path() + " && SHELL=/bin/sh PS1=" + kLocalShellPrompt + " " + Login() +
               "; echo exit-status=\\$?";
    }
    static constexpr char kLocalShellPrompt[] = "local-shell:";
    // The command of a TerminalSession: dravo with the switches, its pid written to the file (the
    // shell that writes it becomes dravo), then "exit-status=" and dravo's exit code.
    std::string TerminalLoginWritingPid(const std::string& switches, const std::string& pidFile) const
    {
        return "cd " + local.Path() + " && sh -c 'echo \\$\\$ > " + pidFile + " && exec env " + Login() + " " +
               switches + "'; echo exit-status=\\$?";
    }
    static pid_t PidIn(const std::string& pidFile)
    {
        std::string text;
        PollUntilTrue(
            [&] {
                text = ReadFile(pidFile);
                return text.find('\n') != std::string::npos;
            },
            std::chrono::seconds(60));
        return static_cast<pid_t>(std::atoi(text.c_str()));
    }

    // -cmd with the commands, quoted for the shell.
    static std::string Commands(const std::string& list) { return "'-cmd=" + list + "'"; }

    inline static SshTest::SshdPeer* peer = nullptr;
    TempDir local;
    TempDir remote;
    TempDir output;
};

} // namespace interpretertest
