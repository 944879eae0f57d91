// A throw-away OpenSSH server for the session tests: its own host keys, configuration with the
// older algorithms switched on, a test account with a password and authorized keys, and a free
// port on 127.0.0.1.
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>

namespace SshTest {

inline constexpr char kSshdUser[] = "sshlibtest";
inline constexpr char kSshdPassword[] = "Pw-sshlib-3";

class SshdPeer {
public:
    // extraConfig lines come first in the configuration, so they win over the defaults. Available() is false when sshd
    // could not be started; Failure() then says why, with the end of sshd's log. A test that needs the server
    // asserts it: ASSERT_TRUE(peer.Available()) << peer.Failure();
    explicit SshdPeer(const std::string& extraConfig = "");
    ~SshdPeer();
    SshdPeer(const SshdPeer&) = delete;
    SshdPeer& operator=(const SshdPeer&) = delete;

    bool Available() const { return m_port != 0; }
    const std::string& Failure() const { return m_failure; }
    unsigned int Port() const { return m_port; }
    const std::string& Dir() const { return m_dir; }
    // Replaces the test account's authorized keys.
    void AuthorizeKeys(const std::string& publicKeyLines) const;
    // Stops every process of the server's connections (the listener's children and all they
    // started), by pid, parents before children and each before its children are looked up, so
    // that none can see another end and close its session on its own; with SIGKILL they are then
    // killed, with SIGSTOP left stopped. The listener keeps running. Returns how many connections
    // took the signal; a process already gone is passed over (a connection ending by itself).
    int KillSessions(int signal = SIGKILL) const;
    // Ends the server, gives it new host keys and starts it again on the same port; false when it
    // does not listen again (Failure() says why).
    bool RestartWithNewHostKeys();

private:
    void MakeHostKeys() const;
    bool StartDaemon(unsigned int port);
    // Ends the server and reaps it; false when it had to be killed after two minutes.
    bool StopDaemon();

    std::string m_dir;
    pid_t m_daemon = 0; // the listener, this process's child
    unsigned int m_port = 0;
    std::string m_failure;
};

} // namespace SshTest
