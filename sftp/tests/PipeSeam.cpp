/*
 * Runs a client channel against a child process without a network. What the client's manager
 * writes ends up in PipeServer, which collects whole messages, answers them into a queue and
 * passes channel data to the child's stdin. A reader thread gathers the child's stdout under a
 * lock and wakes the loop, which turns it into channel data as far as the client's window allows.
 * The loop thread alone hands queued messages back to the manager, so both ends of the protocol
 * run on one thread. On shutdown the loop must end before the child is stopped.
 */
#include "sftp/tests/PipeSeam.h"
#include "sftp/tests/StateWaits.h"

#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/Wire.h"

#include "foundation/KvLibExceptions.h"

#include "cryptopp_network/wait.h"

#include <cryptopp/filters.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace SftpTest {

namespace {

// Data from the client is credited back in full as it is handled, so the client's window keeps
// returning to this size.
constexpr uint32_t kServerWindow = 1u << 30;
constexpr uint32_t kServerMaxPacket = 35840;

// Message numbers of the SSH connection protocol. The gap at 95 is extended data, which this
// server neither sends nor handles.
enum : uint8_t {
    MsgOpen = 90,
    MsgConfirmation = 91,
    MsgOpenFailure = 92,
    MsgWindowAdjust = 93,
    MsgData = 94,
    MsgEof = 96,
    MsgClose = 97,
    MsgRequest = 98,
    MsgSuccess = 99,
    MsgFailure = 100,
};

// Counts as authenticated from construction, so channels can be used without any exchange of
// authentication messages.
class NoAuthentication : public SSH::UserAuthHandler {
public:
    NoAuthentication() { m_authenticated = true; }
    void Start() override {}
    bool HandleMessage(CryptoPP::BufferedTransformation&) override { return false; }
};

void WriteAll(int fd, const char* data, size_t length)
{
    // A pipe may take only part of the data, so the rest is offered again until all is written.
    while (length > 0) {
        const ssize_t n = write(fd, data, length);
        if (n <= 0)
            return; // the child has gone; what it would have read is lost with it
        data += n;
        length -= static_cast<size_t>(n);
    }
}

} // namespace

// The server's side of the connection protocol for one session channel, with the child behind it.
class PipeServer : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    // SIGPIPE is ignored for the whole process: a write to a child that has exited then returns an
    // error, which WriteAll handles, instead of ending the test program.
    explicit PipeServer(const ServerOptions& options) : m_options(options) { std::signal(SIGPIPE, SIG_IGN); }
    ~PipeServer() override { StopChild(); }

    // A message from the client, ended by its message end.
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool) override
    {
        m_message.append(reinterpret_cast<const char*>(data), length);
        if (messageEnd) {
            // Handle only queues its answers; they reach the manager at a later DeliverTo, so the
            // manager is not entered again from inside its own write.
            CryptoPP::StringStore reader(m_message);
            Handle(reader);
            m_message.clear();
        }
        return 0;
    }
    bool IsolatedFlush(bool, bool) override { return false; }

    HANDLE OutputEvent() const { return m_outputEvent.Get(); }
    // True when messages wait for the client.
    bool HasPending()
    {
        std::lock_guard<std::mutex> guard(m_outLock);
        // Child output held back by an empty window does not count: the loop skips its wait when
        // this is true and would spin until the client enlarged the window.
        return !m_toClient.empty() || (m_open && m_clientWindow > 0 && !m_childOut.IsEmpty()) ||
               (m_open && m_childEof && m_childOut.IsEmpty() && !m_closeSent);
    }
    // Hands waiting messages to the client's manager.
    void DeliverTo(SSH::Manager& manager)
    {
        QueueChildOutput();
        while (!m_toClient.empty()) {
            // Each message leaves the queue before the manager sees it, because the manager may
            // write back during the call and so add answers to this same queue.
            const std::string message = std::move(m_toClient.front());
            m_toClient.pop_front();
            manager.Put2(reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size(), 1, true);
        }
    }

    // The order matters: once the child is dead its end of the output pipe closes, the reader sees
    // the end and can be joined, and only then is the descriptor it was reading closed. Fields are
    // reset on the way, so a second call, as from the destructor after Stop, does nothing.
    void StopChild()
    {
        if (m_pid > 0) {
            if (m_stdin >= 0)
                close(m_stdin);
            m_stdin = -1;
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_reader.joinable())
            m_reader.join();
        if (m_stdout >= 0)
            close(m_stdout);
        m_stdout = -1;
    }

private:
    void Handle(CryptoPP::BufferedTransformation& reader)
    {
        CryptoPP::byte number = 0;
        SSH::ReadByte(reader, number);
        // Read only to get past the field: there is a single channel, so the number is not
        // compared.
        uint32_t recipient = 0;
        switch (number) {
        case MsgOpen: {
            std::string type;
            uint32_t window = 0;
            uint32_t maxPacket = 0;
            SSH::ReadString(reader, type);
            SSH::ReadUint32(reader, m_clientId);
            SSH::ReadUint32(reader, window);
            SSH::ReadUint32(reader, maxPacket);
            m_clientMaxPacket = maxPacket;
            if (m_options.refuseOpen) {
                Send(MsgOpenFailure, [](CryptoPP::ByteQueue& m) {
                    SSH::WriteUint32(m, 1);
                    SSH::WriteString(m, "administratively prohibited");
                    SSH::WriteString(m, "en");
                });
                return;
            }
            {
                std::lock_guard<std::mutex> guard(m_outLock);
                m_clientWindow = window;
                m_open = true;
            }
            Send(MsgConfirmation, [](CryptoPP::ByteQueue& m) {
                SSH::WriteUint32(m, 0);
                SSH::WriteUint32(m, kServerWindow);
                SSH::WriteUint32(m, kServerMaxPacket);
            });
            return;
        }
        case MsgRequest: {
            std::string type;
            bool wantReply = false;
            std::string name;
            SSH::ReadUint32(reader, recipient);
            SSH::ReadString(reader, type);
            SSH::ReadBoolean(reader, wantReply);
            if (type == "subsystem")
                SSH::ReadString(reader, name);
            // StartChild comes last, so a refused or foreign request starts no process; a second
            // subsystem request fails because the child already exists.
            const bool accept = type == "subsystem" && name == "sftp" && !m_options.refuseSubsystem && StartChild();
            if (wantReply)
                Send(accept ? MsgSuccess : MsgFailure, [](CryptoPP::ByteQueue&) {});
            return;
        }
        case MsgData: {
            std::string data;
            SSH::ReadUint32(reader, recipient);
            SSH::ReadString(reader, data);
            if (m_stdin >= 0)
                WriteAll(m_stdin, data.data(), data.size());
            // The bytes are credited even if the child's stdin is closed, so a client that keeps
            // sending does not stall on its window.
            const uint32_t used = static_cast<uint32_t>(data.size());
            Send(MsgWindowAdjust, [used](CryptoPP::ByteQueue& m) { SSH::WriteUint32(m, used); });
            return;
        }
        case MsgWindowAdjust: {
            uint32_t increment = 0;
            SSH::ReadUint32(reader, recipient);
            SSH::ReadUint32(reader, increment);
            std::lock_guard<std::mutex> guard(m_outLock);
            m_clientWindow += increment;
            return;
        }
        // Closing the pipe gives the child its end of input; its remaining output still goes to
        // the client.
        case MsgEof:
            if (m_stdin >= 0)
                close(m_stdin);
            m_stdin = -1;
            return;
        case MsgClose:
            if (m_stdin >= 0)
                close(m_stdin);
            m_stdin = -1;
            // The flag allows one CLOSE in either direction of events: after the client's CLOSE it
            // also stops QueueChildOutput, so output still waiting is dropped.
            if (!m_closeSent) {
                m_closeSent = true;
                Send(MsgClose, [](CryptoPP::ByteQueue&) {});
            }
            return;
        default:
            return; // requests of other kinds are not part of these tests
        }
    }

    template <class Fields>
    void Send(CryptoPP::byte number, Fields fields)
    {
        // The layout shared by the server's messages: number, the client's channel id from its
        // open request, then the fields of the kind.
        CryptoPP::ByteQueue message;
        SSH::WriteByte(message, number);
        SSH::WriteUint32(message, m_clientId);
        fields(message);
        std::string bytes;
        CryptoPP::StringSink sink(bytes);
        message.TransferAllTo(sink);
        m_toClient.push_back(std::move(bytes));
    }

    // Child output as data within the client's window and packet size; EOF and CLOSE once it ended.
    void QueueChildOutput()
    {
        std::unique_lock<std::mutex> guard(m_outLock);
        if (!m_open || m_closeSent)
            return;
        while (!m_childOut.IsEmpty() && m_clientWindow > 0) {
            // With 100000 bytes waiting, a window of 40000 and packets of 35840, this sends 35840,
            // then 4160; the rest waits for a window adjustment.
            const size_t n = std::min<size_t>({static_cast<size_t>(m_childOut.CurrentSize()), m_clientWindow,
                                               m_clientMaxPacket});
            std::string chunk(n, '\0');
            m_childOut.Get(reinterpret_cast<CryptoPP::byte*>(chunk.data()), n);
            m_clientWindow -= static_cast<uint32_t>(n);
            // The lock is released while the message is built, so the reader thread can go on
            // storing output.
            guard.unlock();
            Send(MsgData, [&](CryptoPP::ByteQueue& m) { SSH::WriteString(m, chunk); });
            guard.lock();
        }
        // EOF must follow the last byte: while output waits for window space, the end of the child
        // is not announced.
        if (m_childEof && m_childOut.IsEmpty()) {
            m_closeSent = true;
            guard.unlock();
            Send(MsgEof, [](CryptoPP::ByteQueue&) {});
            Send(MsgClose, [](CryptoPP::ByteQueue&) {});
        }
    }

    bool StartChild()
    {
        if (m_pid > 0 || m_options.command.empty())
            return false;
        int in[2];
        int out[2];
        // Close-on-exec keeps the child from inheriting the parent's pipe ends; holding the write
        // end of its own stdin, it would never see end of input. The copies made on 0 and 1 do not
        // carry the flag.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (const std::string& arg : m_options.command)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // No search through PATH takes place, so the first word of the command must be a path.
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up the child's ends; with out[1] still open here, the reader would
        // never see the end of the output.
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
        if (spawned != 0) {
            m_pid = -1;
            return false;
        }
        m_reader = std::thread([this] { ReadChild(); });
        return true;
    }

    // Reads without regard to the client's window, so the child cannot block on its output while
    // the loop thread is blocked writing to its input.
    void ReadChild()
    {
        std::vector<char> buffer(65536);
        for (;;) {
            const ssize_t n = read(m_stdout, buffer.data(), buffer.size());
            // Taken only after read returns, since read can block for as long as the child is
            // silent.
            std::lock_guard<std::mutex> guard(m_outLock);
            if (n <= 0) {
                m_childEof = true;
                m_outputEvent.Set(true);
                return;
            }
            m_childOut.Put(reinterpret_cast<const CryptoPP::byte*>(buffer.data()), static_cast<size_t>(n));
            m_outputEvent.Set(true);
        }
    }

    ServerOptions m_options;
    std::string m_message;
    std::deque<std::string> m_toClient; // loop thread only
    uint32_t m_clientId = 0;
    uint32_t m_clientMaxPacket = kServerMaxPacket;
    bool m_closeSent = false;
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::thread m_reader;
    std::mutex m_outLock; // guards the fields below
    bool m_open = false;
    uint32_t m_clientWindow = 0;
    CryptoPP::ByteQueue m_childOut;
    bool m_childEof = false;
    KvLib::Event m_outputEvent{false, false};
};

TestManager::TestManager(SSH::Transport& transport, SSH::UserAuthHandler& auth,
                         CryptoPP::BufferedTransformation* attachment)
    : SSH::Manager(transport, auth, attachment ? attachment : new CryptoPP::Redirector())
{
    SetReceiveState(6);
    SetSendState(4);
}

OfflineConnection::OfflineConnection()
    : transport(rng, nullptr, 26214400, 10000, -1), auth(std::make_unique<NoAuthentication>()), manager(transport, *auth, nullptr)
{
}

PipeConnection::PipeConnection(const ServerOptions& options, const ChannelFactory& makeChannel)
    : m_server(std::make_unique<PipeServer>(options)),
      m_transport(std::make_unique<SSH::Transport>(m_rng, nullptr, 26214400, 10000, -1)),
      m_auth(std::make_unique<NoAuthentication>())
{
    m_transport->m_serverVersion.softwareVersion = options.softwareVersion;
    // The Redirector refers to the server without owning it; the server is declared first in the
    // class and so outlives the manager.
    m_manager = std::make_unique<TestManager>(*m_transport, *m_auth, new CryptoPP::Redirector(*m_server));
    std::unique_ptr<SSH::Channel> channel = makeChannel(*m_manager);
    m_channel = channel.get();
    const uint32_t id = m_manager->AddChannel(std::move(channel));
    m_manager->OpenChannel(*m_manager->FindChannel(id));
    // Started last: the channel open has already been written to the server on this thread, and
    // from here on the loop works on both.
    m_loop = std::thread([this] { Loop(); });
}

PipeConnection::~PipeConnection()
{
    Stop();
}

void PipeConnection::Stop()
{
    m_stop.Set(true);
    if (m_loop.joinable())
        m_loop.join();
    // Only after the join, because the loop writes to the child's stdin that this closes.
    m_server->StopChild();
}

std::string PipeConnection::LoopFailure()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_failure;
}

std::string PipeConnection::ChildStderr()
{
    return std::string();
}

void PipeConnection::Loop()
{
    CryptoPP::WaitObjectContainer container;
    const CryptoPP::CallStack label("PipeConnection::Loop()", nullptr);
    try {
        for (;;) {
            m_server->DeliverTo(*m_manager);
            m_manager->ServiceChannels();
            container.Clear();
            m_manager->GetWaitObjects(container, label);
            container.AddHandle(m_stop.Get(), label);
            container.AddHandle(m_server->OutputEvent(), label);
            // Messages queued by the manager's writes in this round set no event, so without this
            // the wait could sleep on them forever.
            if (m_server->HasPending())
                container.SetNoWait(label);
            container.Wait(INFINITE);
            bool stop = false;
            m_stop.IsSignaled(stop);
            if (stop)
                break;
            m_manager->CheckWaitObjects();
        }
    } catch (const std::exception& e) {
        // The text is kept for LoopFailure; an exception leaving the thread function would end the
        // whole program.
        std::lock_guard<std::mutex> guard(m_lock);
        m_failure = e.what();
    }
    m_ended.Set(true);
}

void PipeConnection::WaitLoopEnded()
{
    AwaitEvent(m_ended.Get(), "the end of the connection's loop");
}

std::string SftpServerPath()
{
    return "/usr/lib/openssh/sftp-server";
}

std::string ScriptedPeerPath()
{
    return SFTP_PEER_SCRIPT;
}

} // namespace SftpTest
