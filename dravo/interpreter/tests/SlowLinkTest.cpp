// dravo through a slow link (the test-only relay: every chunk 50 ms late each way, 2 MiB/s) to an
// sshd that re-keys after every megabyte: 16 MiB downloads and uploads arrive byte for byte across
// the re-keys, and one that the link cuts resumes with -r. A link that stops forwarding, between
// packets or in a re-exchange, ends a session with keep-alive on in the keep-alive's time; with it
// off the session waits without spinning; Ctrl-C typed on the terminal ends either at once.
#include "dravo/interpreter/tests/SlowLinkRelay.h"

#include <sstream>

namespace {

using namespace interpretertest;

constexpr size_t kBigSize = 16u << 20;
constexpr auto kBigTransferLimit = std::chrono::seconds(300);
// A session with keep-alive sends its request 60 s after the last byte that came and ends 30 s
// later without an answer.
constexpr auto kKeepAliveRequest = std::chrono::seconds(60);
constexpr auto kKeepAliveEnd = std::chrono::seconds(90);
// What a loaded machine may add to a time of the program's.
constexpr auto kLateness = std::chrono::seconds(20);
constexpr auto kCtrlCLimit = std::chrono::seconds(5);
constexpr auto kIdleWindow = std::chrono::seconds(10);
constexpr double kIdleCpuShare = 0.05;
constexpr char kNoDisconnect[] = "Server disconnected without sending a disconnect message.";
constexpr char kUsersEnd[] = "Session terminated on user's request.";

// The CPU time the process has used, all its threads, user and system.
std::chrono::milliseconds CpuTime(pid_t pid)
{
    // "pid (name) state ppid ...": utime and stime are the 14th and 15th fields.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field)
        fields >> skipped;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return std::chrono::milliseconds((user + system) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// The share of one CPU the process uses over the idle window. The window is a measurement, not a
// wait for an event.
double CpuShareOverTheIdleWindow(pid_t pid)
{
    const auto cpuBefore = CpuTime(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kIdleWindow);
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<double>((CpuTime(pid) - cpuBefore).count()) / static_cast<double>(wall.count());
}

bool Alive(pid_t pid) { return ::kill(pid, 0) == 0; }

// A download is under way once its target holds a megabyte.
bool UnderWay(const std::string& target) { return SizeOf(target) >= 1 << 20; }

// Whole seconds, for the comparisons and their messages.
long long SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
}

// Redirected output ends its lines with CR LF.
std::string OutputOf(const std::string& path)
{
    std::string text;
    for (char c : ReadFile(path))
        if (c != '\r')
            text += c;
    return text;
}

// The number of the last re-exchange the server started, and whether it completed.
struct LastServerExchange {
    std::string number;
    bool completed = false;
};

LastServerExchange LastExchangeStartedByServer(const std::string& output)
{
    const std::string started = " started by server.";
    const size_t end = output.rfind(started);
    if (end == std::string::npos)
        return {};
    const size_t at = output.rfind('#', end) + 1;
    const std::string number = output.substr(at, end - at);
    return {number, output.find("Key exchange #" + number + " (started by server) completed.") != std::string::npos};
}

class SlowLink : public SlowLinkRun {
protected:
    static void SetUpTestSuite() { StartServer(std::string("RekeyLimit 1M\n") + kSftp); }

    // A random file of the big size at path (on the server side owned by the test account).
    std::string BigFile(const std::string& path) const
    {
        std::mt19937 random(std::random_device{}());
        const std::string bytes = RandomBinary(kBigSize, random);
        WriteFile(path, bytes);
        Shell("chown -R " + std::string(SshTest::kSshdUser) + " " + Remote());
        return bytes;
    }
    std::string RemoteBig() const { return Remote() + "/big.bin"; }
    std::string TransferCommand(bool upload) const
    {
        return upload ? "put " + local.File("big.bin") + " " + RemoteBig()
                      : "get " + RemoteBig() + " " + local.File("big.bin");
    }
    std::string TargetOf(bool upload) const { return upload ? RemoteBig() : local.File("big.bin"); }

    // dravo with the arguments in the background, its output to the file.
    std::unique_ptr<BackgroundRun> Start(const std::string& arguments, const std::string& out) const
    {
        return std::make_unique<BackgroundRun>("cd " + local.Path() + " && exec env " + Login() + " " + arguments +
                                               " > " + out + " 2>&1 < /dev/null");
    }
    // The program, its output going to the file, ends after the stall as a session failure once its
    // keep-alive has gone unanswered: not before the request was due, not long after the answer
    // was. Its output.
    static std::string EndsThroughKeepAlive(BackgroundRun& run, std::chrono::steady_clock::time_point stalled,
                                            const std::string& out)
    {
        PollUntilTrue([&] { return !run.Running(); }, kKeepAliveEnd + kLateness);
        const long long ended = SecondsSince(stalled);
        const std::string output = OutputOf(out);
        EXPECT_GE(ended, kKeepAliveRequest.count()) << output;
        EXPECT_LE(ended, (kKeepAliveEnd + kLateness).count()) << output;
        EXPECT_EQ(run.Status(), 100) << output;
        EXPECT_NE(output.find(kNoDisconnect), std::string::npos) << output;
        return output;
    }
    // The terminal's program ends at once on Ctrl-C, as the user's end of the session.
    static void CtrlCEndsAtOnce(TerminalSession& terminal)
    {
        const auto typed = std::chrono::steady_clock::now();
        terminal.Keys("C-c");
        terminal.WaitInHistory([](const std::string& s) { return s.find("exit-status=") != std::string::npos; },
                               "the end after Ctrl-C");
        EXPECT_LE(SecondsSince(typed), kCtrlCLimit.count());
        const std::string history = terminal.History();
        EXPECT_NE(history.find(kUsersEnd), std::string::npos) << history;
    }

    void ArrivesWhileTheServerRekeys(bool upload)
    {
        const std::string source = BigFile(upload ? local.File("big.bin") : RemoteBig());
        const Outcome run = Dravo(Commands(TransferCommand(upload)));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Comparison(ReadFile(TargetOf(upload)), source), "same") << run.output;
        EXPECT_GE(TerminalSession::Count(run.output, "(started by server) completed."), 2u) << run.output;
    }

    void CutResumesWhole(bool upload)
    {
        const std::string source = BigFile(upload ? local.File("big.bin") : RemoteBig());
        const std::string target = TargetOf(upload);
        std::mt19937 random(std::random_device{}());
        const long long cutAt = static_cast<long long>(kBigSize / 8 + random() % (kBigSize * 3 / 4));
        const std::unique_ptr<BackgroundRun> run = Start(Commands(TransferCommand(upload)), output.File("cut"));
        EXPECT_TRUE(PollUntilTrue([&] { return SizeOf(target) >= cutAt || !run->Running(); }, kBigTransferLimit))
            << "the target never reached " << cutAt << " bytes";
        ASSERT_TRUE(relay->Cut()) << relay->Log();
        EXPECT_TRUE(PollUntilTrue([&] { return !run->Running(); }, std::chrono::seconds(60)));
        const std::string cut = OutputOf(output.File("cut"));
        EXPECT_EQ(run->Status(), 100) << cut;
        EXPECT_NE(cut.find(kNoDisconnect), std::string::npos) << cut;
        EXPECT_TRUE(PollUntilTrue([&] { return NoSessionLeft(peer->Dir()); }, std::chrono::seconds(60)));
        const long long partial = SizeOf(target);
        EXPECT_GT(partial, 0);
        EXPECT_LT(partial, static_cast<long long>(kBigSize));

        const Outcome resumed = Dravo(Commands(TransferCommand(upload) + " -r"));
        EXPECT_EQ(resumed.status, 0) << resumed.output;
        EXPECT_EQ(Comparison(ReadFile(target), source), "same") << "resumed at " << partial << "\n" << resumed.output;
    }
};

TEST_F(SlowLink, ADownloadArrivesWholeAcrossTheServersRekeys) { ArrivesWhileTheServerRekeys(false); }

TEST_F(SlowLink, AnUploadArrivesWholeAcrossTheServersRekeys) { ArrivesWhileTheServerRekeys(true); }

TEST_F(SlowLink, ADownloadTheLinkCutsResumesWhole) { CutResumesWhole(false); }

TEST_F(SlowLink, AnUploadTheLinkCutsResumesWhole) { CutResumesWhole(true); }

// Two downloads on one link that stops forwarding: the one with keep-alive ends as a session failure
// once its request has gone unanswered; the one without waits, idle, until Ctrl-C.
TEST_F(SlowLink, AStalledLinkEndsTheSessionWithKeepAliveOnly)
{
    BigFile(RemoteBig());
    const std::unique_ptr<BackgroundRun> withKeepAlive =
        Start("-ka=y " + Commands("get " + RemoteBig() + " " + local.File("a.bin")), output.File("with"));
    TerminalSession terminal(TerminalLoginWritingPid("-ka=n", linkSide.File("pid")));
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.TypeLine("get " + RemoteBig() + " " + local.File("b.bin"));
    const pid_t withoutKeepAlive = PidIn(linkSide.File("pid"));
    EXPECT_TRUE(PollUntilTrue(
        [&] { return (UnderWay(local.File("a.bin")) || !withKeepAlive->Running()) && UnderWay(local.File("b.bin")); },
        kBigTransferLimit));
    ASSERT_TRUE(relay->Stall()) << relay->Log();
    const auto stalled = std::chrono::steady_clock::now();

    EXPECT_LT(CpuShareOverTheIdleWindow(withoutKeepAlive), kIdleCpuShare);
    EndsThroughKeepAlive(*withKeepAlive, stalled, output.File("with"));
    EXPECT_LT(SizeOf(local.File("a.bin")), static_cast<long long>(kBigSize));

    EXPECT_TRUE(Alive(withoutKeepAlive));
    EXPECT_EQ(terminal.History().find("exit-status="), std::string::npos) << terminal.History();
    CtrlCEndsAtOnce(terminal);
}

// The link stops right after dravo's part of a re-exchange the server started: the server's answer
// never comes, and the keep-alive still ends the session in its time.
TEST_F(SlowLink, ALinkThatStallsInAReexchangeEndsTheSessionWithKeepAlive)
{
    BigFile(RemoteBig());
    const std::unique_ptr<BackgroundRun> run =
        Start("-ka=y " + Commands("get " + RemoteBig() + " " + local.File("big.bin")), output.File("with"));
    EXPECT_TRUE(PollUntilTrue([&] { return UnderWay(local.File("big.bin")) || !run->Running(); }, kBigTransferLimit));
    ASSERT_TRUE(relay->StallAfterTheClientsNextBurst()) << relay->Log();
    const auto stalled = std::chrono::steady_clock::now();

    const std::string with = EndsThroughKeepAlive(*run, stalled, output.File("with"));
    const LastServerExchange last = LastExchangeStartedByServer(with);
    EXPECT_FALSE(last.number.empty()) << with;
    EXPECT_FALSE(last.completed) << "the link stalled outside exchange #" << last.number << "\n" << with;
}

// Ctrl-C on the terminal ends a session with keep-alive on a stalled link at once, long before the
// keep-alive would.
TEST_F(SlowLink, CtrlCEndsAStalledSessionWithKeepAliveAtOnce)
{
    BigFile(RemoteBig());
    TerminalSession terminal(TerminalLoginWritingPid("-ka=y", linkSide.File("pid")));
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.TypeLine("get " + RemoteBig() + " " + local.File("big.bin"));
    const pid_t program = PidIn(linkSide.File("pid"));
    EXPECT_TRUE(PollUntilTrue([&] { return UnderWay(local.File("big.bin")); }, kBigTransferLimit));
    ASSERT_TRUE(relay->Stall()) << relay->Log();
    EXPECT_LT(CpuShareOverTheIdleWindow(program), kIdleCpuShare);
    CtrlCEndsAtOnce(terminal);
}

} // namespace
