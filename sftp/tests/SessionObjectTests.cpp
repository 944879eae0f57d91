// The session object over the pipe seam: its exit codes and disconnect descriptions for a refused
// subsystem, a refused version and a channel closed by the server; threads started only after
// the version is known; the shutdown at destruction.
#include "sftp/FileTransferSession.h"
#include "sftp/tests/StateWaits.h"
#include "sftp/tests/TestSession.h"

#include "foundation/KvLibWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace SftpTest;

namespace {

// Waits for the given event once it has seen the session's version: the shutdown event, or an
// event of its own that the session never signals.
class FakeCommandThread : public SessionCommandThread {
public:
    FakeCommandThread(KvLib::Event shutdown, std::atomic<int>& versionAtStart)
        : m_shutdown(std::move(shutdown)), m_versionAtStart(versionAtStart)
    {
    }
    void Start() override { StartThreadImpl(this); }
    void BindSession(FileTransferSession& session) override { m_session = &session; }

protected:
    void Run() override
    {
        m_versionAtStart = static_cast<int>(m_session->Version());
        AwaitEvent(m_shutdown.Get(), "the command thread's end");
    }

private:
    KvLib::Event m_shutdown;
    std::atomic<int>& m_versionAtStart;
    FileTransferSession* m_session = nullptr;
};

class FakeFrontEnd : public SessionFrontEnd {
public:
    void CreateCommandThread(ThreadRef<SessionCommandThread>& slot) override
    {
        slot = ThreadRef<SessionCommandThread>(
            new FakeCommandThread(stubborn ? release : shutdown, versionAtStart));
        commandThread = slot;
    }
    KvLib::Event ShutdownEvent() override { return shutdown; }
    void InterruptConsoleInput() override { ++interrupts; }
    ResultCode& ExitCode() override { return exitCode; }

    KvLib::Event shutdown{false, true};
    bool stubborn = false;              // the command thread ignores the shutdown event
    KvLib::Event release{false, true};  // ends a stubborn command thread
    ThreadRef<SessionCommandThread> commandThread;
    std::atomic<int> versionAtStart{-1};
    std::atomic<int> interrupts{0};
    ResultCode exitCode;
};

// A connection carrying a FileTransferSession of the given front end.
struct SessionUnderTest {
    SessionUnderTest(const ServerOptions& options, FakeFrontEnd& frontEnd)
        : connection(options, [&frontEnd](SSH::Manager& manager) {
              return std::make_unique<FileTransferSession>(manager, frontEnd);
          })
    {
    }
    PipeConnection connection;
};

struct EndCase {
    const char* what;
    bool refuseSubsystem;
    std::vector<std::string> peerArguments; // empty: sftp-server
    int32_t code;
    const char* description;
};

TEST(SessionObject, EventsThatEndTheSessionRecordTheirCodeAndDescription)
{
    const EndCase cases[] = {
        {"refused subsystem", true, {}, 202, "Server rejected our SFTP request."},
        {"version 5", false, {"--announce", "5"}, 204, "SFTP protocol error: Invalid protocol version."},
        {"channel closed by the server", false, {"--exit-after-version"}, 205, "SFTP session channel closed by server."},
    };
    for (const EndCase& c : cases) {
        TempDir dir;
        ServerOptions options = c.peerArguments.empty() ? SftpServer(dir.Path()) : ScriptedPeer(dir.Path(), c.peerArguments);
        options.refuseSubsystem = c.refuseSubsystem;
        FakeFrontEnd frontEnd;
        SessionUnderTest s(options, frontEnd);
        s.connection.WaitLoopEnded();
        EXPECT_EQ(frontEnd.exitCode.Get(), c.code) << c.what;
        EXPECT_EQ(s.connection.LoopFailure(), std::string("SSH: cause to disconnect: ") + c.description) << c.what;
    }
}

TEST(SessionObject, ThreadsStartOnceTheVersionIsKnownAndStopAtDestruction)
{
    TempDir dir;
    FakeFrontEnd frontEnd;
    auto s = std::make_unique<SessionUnderTest>(SftpServer(dir.Path()), frontEnd);
    ASSERT_TRUE(AwaitState([&] { return frontEnd.versionAtStart != -1; }, "the command thread's start"));
    EXPECT_EQ(frontEnd.versionAtStart, 3); // the command thread saw the negotiated version
    s->connection.Stop();
    EXPECT_TRUE(s->connection.LoopFailure().empty());
    s.reset(); // destroys the session: shutdown, console interruption, threads waited for
    bool shutdown = false;
    frontEnd.shutdown.IsSignaled(shutdown);
    EXPECT_TRUE(shutdown);
    EXPECT_EQ(frontEnd.interrupts, 1);
}

TEST(SessionObject, DestructionWaitsAtMostFourSecondsForAThreadThatDoesNotStop)
{
    TempDir dir;
    FakeFrontEnd frontEnd;
    frontEnd.stubborn = true;
    auto s = std::make_unique<SessionUnderTest>(SftpServer(dir.Path()), frontEnd);
    ASSERT_TRUE(AwaitState([&] { return frontEnd.versionAtStart != -1; }, "the command thread's start"));
    s->connection.Stop();
    // Releases the thread at the wait limit at the latest, so a destructor that waits on ends and
    // fails: it returned only after the release.
    KvLib::Event destroyed{false, true};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        DWORD result = 0;
        KvLib::Wait().WaitForSingle(destroyed.Get(), kStateWaitMs, result);
        released = true;
        frontEnd.release.Set(true);
    });
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    s.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    const bool releasedFirst = released;
    const std::string printed = testing::internal::GetCapturedStdout();
    const bool stillRunning = frontEnd.commandThread->IsRunning();
    destroyed.Set(true);
    watchdog.join();
    EXPECT_GE(waited, std::chrono::milliseconds(3900));
    EXPECT_FALSE(releasedFirst) << "the destructor waited for the thread";
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(stillRunning) << "the thread keeps its object alive through its own reference";
    AwaitEvent(frontEnd.commandThread->StoppedEvent(), "the released command thread's end");
}

} // namespace
