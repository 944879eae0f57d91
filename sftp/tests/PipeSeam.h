// The test seam: an SFTP session object on a real channel of an in-memory connection whose
// server side is a child process speaking SFTP on its stdin and stdout (sftp-server or the
// scripted peer). The server side answers the channel open and the "sftp" subsystem request,
// carries channel data both ways within the windows, and sends EOF and CLOSE when the child's
// output ends. One loop thread stands for the connection's main thread.
#pragma once

#include "foundation/KvLibEvent.h"
#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/UserAuthHandler.h"

#include <cryptopp/osrng.h>
#include <cryptopp/simple.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SftpTest {

struct ServerOptions {
    std::vector<std::string> command; // argv of the child
    bool refuseOpen = false;          // answer the channel open with a failure
    bool refuseSubsystem = false;     // answer the subsystem request with a failure
    std::string softwareVersion = "OpenSSH_9.2p1";
};

class PipeServer;

// A connection manager with no transport behind it: established and authenticated from the
// start. Whatever it writes goes to the attachment (none: dropped).
class TestManager : public SSH::Manager {
public:
    TestManager(SSH::Transport& transport, SSH::UserAuthHandler& auth, CryptoPP::BufferedTransformation* attachment);
    unsigned int GetMaxWaitObjects() const override { return 4032; }
};

// A manager and its state for tests that drive a channel by hand, without a loop or a server.
struct OfflineConnection {
    OfflineConnection();
    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport;
    std::unique_ptr<SSH::UserAuthHandler> auth;
    TestManager manager;
};

class PipeConnection {
public:
    // makeChannel builds the session on the connection's manager; it is opened at once.
    using ChannelFactory = std::function<std::unique_ptr<SSH::Channel>(SSH::Manager&)>;
    PipeConnection(const ServerOptions& options, const ChannelFactory& makeChannel);
    ~PipeConnection();
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;

    // The channel the factory made; owned by the manager until the connection goes.
    SSH::Channel& Channel() { return *m_channel; }
    // Ends the loop and the child; waits for both.
    void Stop();
    // What ended the loop early (an exception's text), empty while it runs.
    std::string LoopFailure();
    // Waits until the loop has ended by itself.
    void WaitLoopEnded();
    // The child's standard error so far.
    std::string ChildStderr();

private:
    void Loop();

    std::unique_ptr<PipeServer> m_server;
    CryptoPP::AutoSeededRandomPool m_rng;
    std::unique_ptr<SSH::Transport> m_transport;
    std::unique_ptr<SSH::UserAuthHandler> m_auth;
    std::unique_ptr<TestManager> m_manager;
    SSH::Channel* m_channel = nullptr;
    KvLib::Event m_stop{false, true};
    KvLib::Event m_ended{false, true};
    std::thread m_loop;
    std::mutex m_lock;
    std::string m_failure;
};

// Paths of the peers.
std::string SftpServerPath();
std::string ScriptedPeerPath();

} // namespace SftpTest
