/*
 * Prepares an account, a host key and a client key in a temporary folder, then starts proftpd
 * there on a free port. The constructor tries up to three ports; each try writes the configuration
 * anew, launches the server and waits until the process named in the pid file listens itself. That
 * pid file is the only link to the daemon, so stopping must come before the folder is removed. The
 * other methods build what a client needs to connect: the host key's fingerprint and an ssh
 * command line.
 */
#include "testsupport/ProftpdPeer.h"

#include "testsupport/Files.h"
#include "testsupport/Processes.h"
#include "testsupport/KerberosRealm.h" // FreePort
#include "testsupport/SshdPeer.h"    // the test account
#include "testsupport/ListeningProcess.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <thread>

namespace SshTest {

using testsupport::ReadFile;

namespace proftpdpeer {

// True once the condition holds, checked every 50 ms for at most two minutes (a loaded machine).
template <class Condition> bool WithinTwoMinutes(Condition condition)
{
    // 2400 sleeps of 50 ms make 120 s, with the time of the checks on top. The condition is tried
    // before the first sleep, so one that already holds costs no wait.
    for (int wait = 0; wait < 2400; ++wait) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The process has ended: gone, or a zombie that nobody has reaped yet.
bool Gone(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The process name stands in parentheses and may hold some itself, so the state is read after
    // the last one. A file that is missing or empty has none and counts as ended.
    const size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return true;
    char state = 0;
    std::istringstream(stat.substr(nameEnd + 1)) >> state;
    return state == 'Z' || state == 'X';
}

// Walks back from the end until it has passed count + 1 newlines, since the last line of a log has
// its own. For "a\nb\nc\n" and 2 it stops at the newline after "a" and returns "b\nc\n"; a shorter
// text comes back whole.
std::string LastLines(const std::string& text, size_t count)
{
    size_t at = text.size();
    for (size_t lines = 0; at > 0 && lines <= count;)
        if (text[--at] == '\n')
            ++lines;
    return text.substr(at == 0 ? 0 : at + 1);
}

} // namespace proftpdpeer

ProftpdPeer::ProftpdPeer() : m_dir(testsupport::MakeTempTree("proftpd"))
{
    using testsupport::Shell;
    const std::string user = kSshdUser;
    // The account is made only when id does not find it, so later peers use the same one; its
    // password is set each time.
    Shell("id " + user + " >/dev/null 2>&1 || useradd -m " + user + " >/dev/null 2>&1");
    Shell("echo '" + user + ":" + kSshdPassword + "' | chpasswd");
    // The run folder must exist before the server starts, because its pid file, scoreboard and
    // delay table go there.
    Shell("mkdir " + m_dir + "/run && ssh-keygen -q -t rsa -m PEM -N '' -f " + m_dir + "/host_rsa");
    // The account's key, in the server's file of authorised keys in the RFC 4716 form it reads.
    Shell("mkdir " + m_dir + "/authkeys && ssh-keygen -q -t rsa -N '' -f " + m_dir + "/client && ssh-keygen -e -f " +
          m_dir + "/client.pub > " + m_dir + "/authkeys/" + user + " && chmod 755 " + m_dir + " " + m_dir +
          "/authkeys && chmod 644 " + m_dir + "/authkeys/" + user);
    // A port taken between the check and the server's bind costs one more try on another port.
    for (int attempt = 0; attempt < 3 && m_port == 0; ++attempt) {
        // m_port stays 0 until a start succeeds, which both keeps the loop going and makes
        // Available() false after three failures.
        const unsigned int port = static_cast<unsigned int>(kerberos_test::FreePort());
        if (Start(port))
            m_port = port;
    }
}

ProftpdPeer::~ProftpdPeer()
{
    // Stop() finds the daemon through the pid file in m_dir, so the folder can go only afterwards.
    Stop();
    testsupport::RemoveTempTree(m_dir);
}

// Written again for each try, because the port is part of it. The %u in the path of the authorised
// keys becomes the login name, which matches the file the constructor named after the account.
void ProftpdPeer::WriteConfiguration(unsigned int port) const
{
    const std::string& dir = m_dir;
    // The module applies its settings only inside a virtual host; SocketBindTight keeps the
    // listener on that host's address.
    std::ofstream(dir + "/proftpd.conf") << "ServerType standalone\n"
                                            "DefaultServer off\n"
                                            "SocketBindTight on\n"
                                            "Port 0\n"
                                            "User nobody\n"
                                            "Group nogroup\n"
                                            "PidFile " + dir + "/run/proftpd.pid\n"
                                            "ScoreboardFile " + dir + "/run/proftpd.scoreboard\n"
                                            "DelayTable " + dir + "/run/proftpd.delay\n"
                                            "SystemLog " + dir + "/system.log\n"
                                            "AuthPAM off\n"
                                            "AuthOrder mod_auth_unix.c\n"
                                            "ModulePath /usr/lib/proftpd\n"
                                            "LoadModule mod_sftp.c\n"
                                            "<VirtualHost 127.0.0.1>\n"
                                            "  Port " + std::to_string(port) + "\n"
                                            "  SFTPEngine on\n"
                                            "  SFTPLog " + dir + "/sftp.log\n"
                                            "  SFTPHostKey " + dir + "/host_rsa\n"
                                            "  SFTPAuthorizedUserKeys file:" + dir + "/authkeys/%u\n"
                                            "  SFTPAuthMethods publickey password\n"
                                            "  SFTPCompression off\n"
                                            "  RequireValidShell off\n"
                                            "  AllowOverwrite on\n"
                                            "</VirtualHost>\n";
}

bool ProftpdPeer::Start(unsigned int port)
{
    WriteConfiguration(port);
    int status = -1;
    const std::string output = m_dir + "/start.log";
    // The launching command returns while the daemon runs on in the background, so status 0 does
    // not yet mean that it listens.
    testsupport::Shell("/usr/sbin/proftpd -c " + m_dir + "/proftpd.conf >" + output + " 2>&1", &status);
    // Started once the daemon's own process listens: another process may hold the port.
    const auto listens = [this, port] {
        // The pid file is read again at each check, as it may appear only after the launch has
        // returned; until then it reads as empty and the wait goes on.
        const std::string pid = ReadFile(m_dir + "/run/proftpd.pid");
        return !pid.empty() && testsupport::ProcessListens(static_cast<pid_t>(std::stol(pid)), static_cast<int>(port));
    };
    // A launch that failed skips the wait and goes straight to the failure text.
    if (status == 0 && proftpdpeer::WithinTwoMinutes(listens)) {
        m_failure.clear();
        return true;
    }
    // Ends a daemon that came up without listening and removes its pid file, so the next try
    // cannot take the old pid for its own daemon. The logs stay in the folder and are read below.
    Stop();
    m_failure = "proftpd on port " + std::to_string(port) +
                (status == 0 ? " did not listen within two minutes" : " exited with status " + std::to_string(status)) +
                "; its output:\n" + ReadFile(output) + "the end of its log:\n" +
                proftpdpeer::LastLines(ReadFile(m_dir + "/system.log"), 10);
    return false;
}

void ProftpdPeer::Stop()
{
    const std::string pid = ReadFile(m_dir + "/run/proftpd.pid");
    // No pid file means nothing to stop, so a second call, as from the destructor after a failed
    // start, does nothing.
    if (pid.empty())
        return;
    // The listener ends its sessions as it ends.
    const pid_t listener = static_cast<pid_t>(std::stol(pid));
    ::kill(listener, SIGTERM);
    // The daemon put itself in the background and is no direct child to wait for with waitpid, so
    // its end is watched through /proc.
    proftpdpeer::WithinTwoMinutes([listener] { return proftpdpeer::Gone(listener); });
    std::remove((m_dir + "/run/proftpd.pid").c_str());
}

std::vector<std::string> ProftpdPeer::SftpSubsystemCommand() const
{
    // BatchMode makes ssh fail rather than ask for a password, and the empty known hosts file with
    // checking off lets it accept the freshly made host key. With -s the last word names a
    // subsystem, not a command.
    return {"/usr/bin/ssh", "-q", "-p", std::to_string(m_port), "-i", m_dir + "/client", "-o", "BatchMode=yes",
            "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-s",
            std::string(kSshdUser) + "@127.0.0.1", "sftp"};
}

std::string ProftpdPeer::TrustHostKey() const
{
    const std::string line = testsupport::Shell("ssh-keygen -l -E md5 -f " + m_dir + "/host_rsa.pub");
    const size_t at = line.find("MD5:");
    // An MD5 fingerprint is 16 bytes as two hex digits each with 15 colons between them: 32 + 15 =
    // 47 characters, after the 4 of "MD5:". Without that mark the result is empty and no option is
    // added.
    return at == std::string::npos ? std::string() : " -hostKeyMD5=" + line.substr(at + 4, 47);
}

} // namespace SshTest
