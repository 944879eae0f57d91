#include "testsupport/SshdPeer.h"

#include "testsupport/KerberosRealm.h" // FreePort
#include "testsupport/ListeningProcess.h"
#include "testsupport/Files.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <thread>
#include <vector>

namespace SshTest {

namespace {

using testsupport::ReadFile;

int Run(const std::string& command)
{
    return std::system(command.c_str());
}

// Reads of a wait every 50 ms: two minutes, for a loaded machine.
constexpr int kWaitReads = 2400;

// Waits up to two minutes for the daemon to listen on the port itself. A port taken meanwhile by
// another process accepts connections for that one: the log says so after `logStart`, and the wait
// ends at once, as it does when the daemon has exited.
bool Listens(pid_t daemon, unsigned int port, const std::string& dir, size_t logStart)
{
    for (int wait = 0; wait < kWaitReads; ++wait) {
        if (testsupport::ProcessListens(daemon, static_cast<int>(port)))
            return true;
        if (ReadFile(dir + "/log").find("Cannot bind any address", logStart) != std::string::npos)
            return false;
        siginfo_t exit{};
        if (::waitid(P_PID, static_cast<id_t>(daemon), &exit, WEXITED | WNOHANG | WNOWAIT) == 0 && exit.si_pid == daemon)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The last lines of the text, for a failure message.
std::string LastLines(const std::string& text, size_t count)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string last;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        last += lines[i] + "\n";
    return last;
}

struct ProcessState {
    char state = 0; // as /proc shows it: 'T' stopped, 'Z' a zombie; 0 when the process is gone
    pid_t parent = 0;
};

ProcessState StateOf(pid_t pid)
{
    // "pid (name) state parent ...", where the name may hold blanks and parentheses
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    ProcessState process;
    if (nameEnd == std::string::npos)
        return process;
    std::istringstream(stat.substr(nameEnd + 1)) >> process.state >> process.parent;
    return process;
}

// Waits up to two minutes for the process to end.
bool Ended(pid_t pid)
{
    for (int wait = 0; wait < kWaitReads; ++wait) {
        const char state = StateOf(pid).state;
        if (state == 0 || state == 'Z' || state == 'X')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (StateOf(pid).parent == parent)
            children.push_back(pid);
    }
    return children;
}

// Stops the process and waits until it has stopped; false when it had already ended.
bool Stop(pid_t pid)
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    for (int wait = 0; wait < 10000; ++wait) {
        const char state = StateOf(pid).state;
        if (state == 'T' || state == 't')
            return true;
        if (state == 0 || state == 'Z' || state == 'X')
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true; // still not stopped after 10 s (uninterruptible): it cannot act meanwhile either
}

// Stops the process, then each of its children, appending the stopped ones to `stopped`; false when
// the process itself had already ended. A stopped parent can neither start nor reap a child, so the
// children looked up after it has stopped are all it has.
bool StopTree(pid_t pid, std::vector<pid_t>& stopped)
{
    if (!Stop(pid))
        return false;
    stopped.push_back(pid);
    for (const pid_t child : ChildrenOf(pid))
        StopTree(child, stopped);
    return true;
}

} // namespace

SshdPeer::SshdPeer(const std::string& extraConfig)
{
    std::mt19937 random(std::random_device{}());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sshlib-sshd-" + std::to_string(random()));
    if (!std::filesystem::create_directory(dir)) {
        m_failure = "cannot create " + dir.string();
        return;
    }
    m_dir = dir.string();
    const std::string user = kSshdUser;
    Run("id " + user + " >/dev/null 2>&1 || useradd -m " + user + " >/dev/null 2>&1");
    Run("echo '" + user + ":" + kSshdPassword + "' | chpasswd");
    Run("mkdir -p /run/sshd");
    MakeHostKeys();

    Run("mkdir -p " + m_dir + "/authkeys");
    std::ofstream config(m_dir + "/sshd_config");
    config << extraConfig << "\n"
           << "ListenAddress 127.0.0.1\n"
           << "HostKey " << m_dir << "/host_rsa\n"
           << "HostKey " << m_dir << "/host_dsa\n"
           << "PidFile " << m_dir << "/sshd.pid\n"
           << "UsePAM yes\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\nStrictModes no\n"
           << "KexAlgorithms +diffie-hellman-group1-sha1,diffie-hellman-group14-sha1,"
              "diffie-hellman-group-exchange-sha1\n"
           << "Ciphers +aes128-cbc,aes192-cbc,aes256-cbc,3des-cbc\n"
           << "MACs +hmac-sha1-96,hmac-md5,hmac-md5-96\n"
           << "HostKeyAlgorithms +ssh-dss,ssh-rsa\n"
           << "PubkeyAcceptedAlgorithms +ssh-dss,ssh-rsa\n"
           << "AuthorizedKeysFile " << m_dir << "/authkeys/%u\n";
    config.close();
    // A port taken between the check and sshd's bind, or an sshd slow to listen on a loaded machine,
    // costs one more try on another port.
    for (int attempt = 0; attempt < 3 && m_port == 0; ++attempt) {
        const unsigned int port = static_cast<unsigned int>(kerberos_test::FreePort());
        if (StartDaemon(port))
            m_port = port;
    }
}

void SshdPeer::MakeHostKeys() const
{
    for (const std::string type : {"rsa", "dsa"}) {
        const std::string key = m_dir + "/host_" + type;
        std::filesystem::remove(key);
        std::filesystem::remove(key + ".pub");
        Run("ssh-keygen -q -t " + type + " -N '' -f " + key + " >/dev/null");
    }
}

// sshd runs in the foreground as this process's child, so that it ends with the test even when the test
// is killed: the kernel sends it SIGTERM when the thread that started it ends.
bool SshdPeer::StartDaemon(unsigned int port)
{
    const size_t logStart = ReadFile(m_dir + "/log").size();
    const std::string config = m_dir + "/sshd_config", portText = std::to_string(port), log = m_dir + "/log";
    const pid_t starter = ::getpid();
    const pid_t daemon = ::fork();
    if (daemon == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() == starter)
            ::execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-f", config.c_str(), "-p", portText.c_str(), "-E",
                    log.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    m_daemon = daemon;
    if (daemon > 0 && Listens(daemon, port, m_dir, logStart)) {
        m_failure.clear();
        return true;
    }
    int status = 0;
    const bool exited = daemon > 0 && ::waitpid(daemon, &status, WNOHANG) == daemon;
    if (exited)
        m_daemon = 0;
    StopDaemon();
    const std::string lastLines = LastLines(ReadFile(log), 10);
    m_failure = "sshd on port " + portText +
                (daemon < 0  ? " could not be started"
                 : !exited   ? " did not listen on it"
                             : " exited with status " + std::to_string(WEXITSTATUS(status))) +
                (lastLines.empty() ? "; its log is empty" : "; the end of its log:\n" + lastLines);
    return false;
}

bool SshdPeer::RestartWithNewHostKeys()
{
    if (!StopDaemon()) {
        m_failure = "sshd did not end within two minutes";
        return false;
    }
    MakeHostKeys();
    return StartDaemon(m_port);
}

SshdPeer::~SshdPeer()
{
    StopDaemon();
    if (!m_dir.empty())
        testsupport::RemoveTempTree(m_dir);
}

bool SshdPeer::StopDaemon()
{
    if (m_daemon <= 0)
        return true;
    KillSessions();
    ::kill(m_daemon, SIGTERM);
    const bool ended = Ended(m_daemon);
    if (!ended)
        ::kill(m_daemon, SIGKILL);
    ::waitpid(m_daemon, nullptr, 0);
    m_daemon = 0;
    std::filesystem::remove(m_dir + "/sshd.pid");
    return ended;
}

void SshdPeer::AuthorizeKeys(const std::string& publicKeyLines) const
{
    std::ofstream(m_dir + "/authkeys/" + kSshdUser) << publicKeyLines;
}

int SshdPeer::KillSessions(int signal) const
{
    if (m_daemon <= 0)
        return 0;
    int connections = 0;
    std::vector<pid_t> stopped;
    for (const pid_t connection : ChildrenOf(m_daemon))
        connections += StopTree(connection, stopped) ? 1 : 0;
    if (signal != SIGSTOP)
        for (const pid_t process : stopped)
            ::kill(process, signal);
    return connections;
}

} // namespace SshTest
