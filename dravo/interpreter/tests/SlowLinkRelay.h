// The test-only relay (peer/slow_link_relay.py) between dravo and the server: every chunk 50 ms late
// each way, 2 MiB/s each way; it stalls or cuts the link on request and says when it has. The
// fixture whose runs go through one.
#pragma once

#include "testsupport/TerminalSession.h"
#include "dravo/interpreter/tests/TransferTrial.h"

namespace interpretertest {

class SlowLinkRelay {
public:
    // Relays 127.0.0.1:serverPort; its event lines go to logPath. It ends with the object, and by
    // itself should this process end first.
    SlowLinkRelay(unsigned int serverPort, const std::string& logPath)
        : m_log(logPath),
          m_run("exec /usr/bin/python3 " SLOW_LINK_RELAY_SCRIPT " --to " + std::to_string(serverPort) +
                " --delay-ms 50 --rate 2097152 --exit-with " + std::to_string(::getpid()) + " > " + logPath +
                " 2>&1 < /dev/null")
    {
        const std::string mark = "listening ";
        std::string lines;
        PollUntilTrue(
            [&] {
                lines = Log();
                return lines.find('\n', lines.find(mark)) != std::string::npos || !m_run.Running();
            },
            std::chrono::seconds(30));
        const size_t at = lines.find(mark);
        if (at != std::string::npos)
            m_port = static_cast<unsigned int>(std::stoul(lines.substr(at + mark.size())));
    }

    // 0 when the relay did not start; Log() then says why.
    unsigned int Port() const { return m_port; }
    std::string Log() const { return ReadFile(m_log); }

    // Forward nothing more, close nothing. True once the relay has stalled.
    bool Stall() { return Signal(SIGUSR1, "stalled\n"); }
    // Stall once a client sends a chunk of 640 bytes or more (during a download: the client's part
    // of the next key re-exchange, which reaches the server). True once the relay has stalled.
    bool StallAfterTheClientsNextBurst()
    {
        const size_t stalls = Shown("stalled\n");
        return Signal(SIGHUP, "armed\n") && WaitForLine("stalled\n", stalls + 1);
    }
    // Close both sides of every connection. True once the relay has.
    bool Cut() { return Signal(SIGUSR2, "cut "); }

private:
    size_t Shown(const std::string& line) const { return TerminalSession::Count(Log(), line); }
    // The signal, then the wait for the line it brings.
    bool Signal(int signal, const std::string& line)
    {
        const size_t before = Shown(line);
        return ::kill(m_run.Pid(), signal) == 0 && WaitForLine(line, before + 1);
    }
    bool WaitForLine(const std::string& line, size_t count)
    {
        return PollUntilTrue([&] { return Shown(line) >= count; }, std::chrono::seconds(60));
    }

    std::string m_log;
    BackgroundRun m_run;
    unsigned int m_port = 0;
};

// dravo's runs connect through a relay of their own to the suite's server.
class SlowLinkRun : public DravoRun {
protected:
    void SetUp() override
    {
        DravoRun::SetUp();
        if (HasFatalFailure())
            return;
        relay = std::make_unique<SlowLinkRelay>(peer->Port(), linkSide.File("relay.log"));
        ASSERT_NE(relay->Port(), 0u) << relay->Log();
    }
    unsigned int ConnectPort() const override { return relay->Port(); }

    TempDir linkSide;
    std::unique_ptr<SlowLinkRelay> relay;
};

} // namespace interpretertest
