// Helpers of the connecting-socket tests: the driver loop, a scripted peer on a free loopback
// port (a target server or a test-only proxy with hostile replies), a plain proxy password, and
// real proxy daemons started with throw-away configs.
#pragma once

#include "ssh2/sshlib/ConnectingSocket.h"
#include "ssh2/sshlib/ProxySecret.h"
#include "testsupport/ListeningProcess.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class WinsockFixture : public testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

// Runs the attempt as the console driver does, with a safety limit; true when it ended.
inline bool Drive(ConnectingSocket& socket, DWORD limitMs = 120000, bool started = false)
{
    ULONGLONG end = GetTickCount64() + limitMs;
    bool over = started ? socket.Advance() : socket.StartConnect();
    while (!over && GetTickCount64() < end) {
        CryptoPP::WaitObjectContainer container;
        socket.GetWaitObjects(container, CryptoPP::CallStack("Drive()", nullptr));
        container.Wait(1000);
        over = socket.Advance();
    }
    return over;
}

inline u_short PortOf(SOCKET s)
{
    sockaddr_in address{};
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

inline SOCKET ListenOnLoopback()
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(s, 8);
    return s;
}

// A free port: bound once by the system's choice and released again.
inline u_short FreePort()
{
    SOCKET s = ListenOnLoopback();
    u_short port = PortOf(s);
    closesocket(s);
    return port;
}

// One exchange of a scripted peer: read until `until` has arrived (or `count` bytes when until is
// empty), then send `reply`.
struct PeerStep {
    std::size_t count;
    std::string until;
    std::string reply;
};

// A peer on 127.0.0.1 that takes one connection and plays its steps; then it ends its side of the
// connection when closeAtEnd is set, and holds the connection until the client closes. What it
// received is kept.
class ScriptedPeer {
public:
    ScriptedPeer(std::vector<PeerStep> steps, bool closeAtEnd) : m_steps(std::move(steps)), m_close(closeAtEnd)
    {
        m_listener = ListenOnLoopback();
        port = PortOf(m_listener);
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer()
    {
        shutdown(m_listener, SD_BOTH);
        {
            std::lock_guard<std::mutex> lock(m_connectionLock);
            if (m_connection != INVALID_SOCKET)
                shutdown(m_connection, SD_BOTH);
        }
        m_thread.join();
        closesocket(m_listener);
    }
    const std::string& Received() const { return m_received; }

    u_short port = 0;

private:
    void Serve()
    {
        SOCKET s = accept(m_listener, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return;
        SetConnection(s);
        bool open = true;
        for (const PeerStep& step : m_steps) {
            while (open && !StepComplete(step))
                open = ReceiveSome(s);
            if (!step.reply.empty())
                send(s, step.reply.data(), static_cast<int>(step.reply.size()), 0);
            m_consumed = m_received.size();
        }
        // Closing sends the end of the stream first and then reads on until the client closes too,
        // so that what the client sent after the last step cannot turn the close into a reset.
        if (m_close)
            shutdown(s, SD_SEND);
        while (open)
            open = ReceiveSome(s);
        SetConnection(INVALID_SOCKET);
        closesocket(s);
    }
    // Kept for the destructor, which ends a connection the client still holds.
    void SetConnection(SOCKET s)
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        m_connection = s;
    }
    bool StepComplete(const PeerStep& step) const
    {
        if (step.until.empty())
            return m_received.size() - m_consumed >= step.count;
        return m_received.find(step.until, m_consumed) != std::string::npos;
    }
    bool ReceiveSome(SOCKET s)
    {
        char buffer[4096];
        int got = recv(s, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        m_received.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    std::vector<PeerStep> m_steps;
    bool m_close;
    SOCKET m_listener;
    std::mutex m_connectionLock;
    SOCKET m_connection = INVALID_SOCKET;
    std::string m_received;
    std::size_t m_consumed = 0;
    std::thread m_thread;
};

class PlainSecret : public ProxySecret {
public:
    explicit PlainSecret(std::string password, bool damaged = false) : m_password(std::move(password)), m_damaged(damaged) {}
    bool RevealInto(WipedBuffer& plain, std::vector<std::string>& errors) override
    {
        if (m_damaged) {
            errors = {"[Error] MAC check failed", "[Error] block damaged"};
            return false;
        }
        plain.Append(m_password.data(), m_password.size());
        return true;
    }

private:
    std::string m_password;
    bool m_damaged;
};

// What a connected socket has queued from the server, waiting up to a few seconds for `size` bytes.
inline std::string ReadQueued(ConnectingSocket& socket, std::size_t size)
{
    ULONGLONG end = GetTickCount64() + 5000;
    while (socket.m_source.MaxRetrievable() < size && GetTickCount64() < end) {
        CryptoPP::lword count = CryptoPP::LWORD_MAX;
        socket.m_source.GeneralPump2(count, true, 200);
    }
    std::string text(static_cast<std::size_t>(socket.m_source.MaxRetrievable()), '\0');
    socket.m_source.Get(reinterpret_cast<CryptoPP::byte*>(text.data()), text.size());
    return text;
}

// A daemon started through the shell in a temporary directory, stopped by its pid at the end.
class Daemon {
public:
    // command runs in dir with $DIR set; it must not fork away from the pid the shell reports.
    Daemon(const std::string& dir, const std::string& command) : m_dir(dir)
    {
        std::string line = "cd " + dir + " && DIR=" + dir + " sh -c '" + command + " >" + dir +
                           "/daemon.out 2>&1 & echo $! >" + dir + "/daemon.pid'";
        m_started = std::system(line.c_str()) == 0;
    }
    // Stops the daemon and removes the directory once it has exited (within 10 s).
    ~Daemon()
    {
        std::system(("pid=$(cat " + m_dir + "/daemon.pid) && kill $pid 2>/dev/null; for i in $(seq 200); do "
                     "kill -0 $pid 2>/dev/null || break; sleep 0.05; done")
                        .c_str());
        testsupport::RemoveTempTree(m_dir);
    }
    bool Started() const { return m_started; }
    // The last lines of a file of the daemon's directory (by default its output), for failure messages.
    std::string Log(const std::string& name = "daemon.out") const
    {
        std::string text = "the end of " + name + ":\n";
        if (FILE* pipe = popen(("tail -n 10 " + m_dir + "/" + name + " 2>&1").c_str(), "r")) {
            char chunk[512];
            for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
                text.append(chunk, n);
            pclose(pipe);
        }
        return text;
    }
    // Waits until the daemon's own process listens on the port: a port taken first by another process
    // accepts connections too, for that one. False at the limit, or at once when the daemon has ended.
    bool Listens(u_short port, DWORD limitMs = 120000) const
    {
        const ULONGLONG end = GetTickCount64() + limitMs;
        while (GetTickCount64() < end) {
            std::string pid;
            std::ifstream(m_dir + "/daemon.pid") >> pid;
            if (pid.empty() || ::kill(std::stoi(pid), 0) != 0)
                return false;
            if (testsupport::ProcessListens(std::stoi(pid), port))
                return true;
            Sleep(100);
        }
        return false;
    }

private:
    std::string m_dir;
    bool m_started = false;
};
