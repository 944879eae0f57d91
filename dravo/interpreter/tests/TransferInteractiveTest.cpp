// Transfers at the prompt on a terminal under tmux: a background get whose status appears before
// a later prompt, the foreground hint, and the queue command's texts, listings and removals.
#include "testsupport/TerminalSession.h"
#include "dravo/interpreter/tests/TransferPeer.h"
#include "testsupport/TextAfterMark.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

using namespace interpretertest;

class TransferInteractive : public DravoRun {};

TEST_F(TransferInteractive, BackgroundStatusComesBeforeALaterPrompt)
{
    RemoteFile("bg.bin", std::string(300000, 'b'));
    RemoteFile("fg.bin", "fg");
    TerminalSession terminal(TerminalLogin());
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.Type("cd " + Remote());
    terminal.Keys("Enter");
    terminal.WaitForCount("sftp>", 2);
    terminal.Type("get fg.bin");
    terminal.Keys("Enter");
    terminal.WaitFor("Press [Esc] to cancel the transfer.");
    terminal.WaitForCount("sftp>", 3);
    terminal.Type("get bg.bin -bg");
    terminal.Keys("Enter");
    terminal.WaitForCount("sftp>", 4);
    // Shell lines with their own marks until a prompt comes with the finished transfer's status
    // before it.
    std::string screen;
    for (int pass = 0; pass < 200 && screen.find("--Background Transfer Status--") == std::string::npos; ++pass) {
        const std::string mark = "mark-" + std::to_string(pass);
        terminal.Type("!echo " + mark);
        terminal.Keys("Enter");
        screen = terminal.WaitUntil(
            [&](const std::string& s) {
                const size_t at = s.find(mark + "\n");
                return at != std::string::npos && s.find("sftp>", at) != std::string::npos;
            },
            mark + " and a prompt");
    }
    ASSERT_NE(screen.find("--Background Transfer Status--"), std::string::npos) << screen;
    EXPECT_LT(screen.find("--Background Transfer Status--"), screen.rfind("sftp>")) << screen;
    EXPECT_EQ(ReadFile(local.File("bg.bin")), std::string(300000, 'b'));

    terminal.Type("queue get");
    terminal.Keys("Enter");
    terminal.WaitFor("Download queue is empty.");
    terminal.Type("queue put rm 7");
    terminal.Keys("Enter");
    terminal.WaitFor("Warning: Error removing background upload transfer: Nonexistent transfer ID");
    terminal.Type("queue put rm x7");
    terminal.Keys("Enter");
    terminal.WaitFor("Warning: Invalid remove parameter specified.");
    terminal.Type("queue get rm all");
    terminal.Keys("Enter");
    terminal.WaitFor("clearing background download queue");
    terminal.Type("queue sideways");
    terminal.Keys("Enter");
    terminal.WaitFor("Warning: Invalid 'queue-selection'.");
    terminal.Type("exit");
    terminal.Keys("Enter");
    screen = terminal.WaitFor("exit-status=");
    EXPECT_NE(screen.find("exit-status=0"), std::string::npos) << screen;
}

// A peer that never answers READ keeps the first background download running and the next ones
// waiting, so the queue can be listed and cut.
class TransferQueueCommand : public ScriptedPeerRun {};

TEST_F(TransferQueueCommand, ListsRemovesAndClearsTheBackgroundQueue)
{
    StartPeer("--version 3 --fault stall-read");
    TerminalSession terminal(TerminalLogin());
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    for (const char* command : {"get t.txt one.txt -bg", "get t.txt two.txt -bg", "get t.txt three.txt -bg"}) {
        terminal.Type(command);
        terminal.Keys("Enter");
    }
    terminal.WaitForCount("sftp>", 4);
    terminal.Type("queue download");
    terminal.Keys("Enter");
    std::string screen = terminal.WaitFor("transfer ID: 3");
    EXPECT_NE(screen.find("listing background download queue:\ntransfer ID: 1 (transfer in progress)\n remote "
                          "/t.txt\n  -> local " +
                          local.File("one.txt") + "\ntransfer ID: 2\n remote /t.txt\n"),
              std::string::npos)
        << screen;
    terminal.Type("queue get rm 2");
    terminal.Keys("Enter");
    // The removed transfer's target below the removal's line: the listing above shows it too.
    const std::string removal = "removing background download transfer: 2";
    const std::string target = "  -> local " + local.File("two.txt");
    terminal.WaitUntil([&](const std::string& s) { return HoldsAfter(s, removal, target); }, target + " below " + removal);
    terminal.Type("queue get rm all");
    terminal.Keys("Enter");
    terminal.WaitFor("clearing background download queue");
    terminal.Type("queue get ls");
    terminal.Keys("Enter");
    terminal.WaitFor("Download queue is empty.");
    terminal.Type("exit");
    terminal.Keys("Enter");
    screen = terminal.WaitFor("exit-status=");
    EXPECT_NE(screen.find("exit-status=0"), std::string::npos) << screen;
    EXPECT_FALSE(Exists(local.File("three.txt")));
}

TEST_F(TransferQueueCommand, EscapeEndsTheForegroundWait)
{
    StartPeer("--version 3 --fault stall-read");
    TerminalSession terminal(TerminalLogin());
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.Type("get t.txt held.txt");
    terminal.Keys("Enter");
    terminal.WaitFor("Press [Esc] to cancel the transfer.");
    // Typing waits while the foreground transfer runs; Esc gives the prompt back.
    terminal.Type("x");
    terminal.Keys("Escape");
    terminal.WaitForCount("sftp>", 2);
    terminal.Type("exit");
    terminal.Keys("Enter");
    const std::string screen = terminal.WaitFor("exit-status=");
    EXPECT_NE(screen.find("exit-status=0"), std::string::npos) << screen;
}

// A server that re-keys after every 256 KiB, many times in one download.
class RekeyingServerTransfer : public DravoRun {
protected:
    static void SetUpTestSuite() { StartServer(std::string("RekeyLimit 256K\n") + kSftp); }
};

// Each key-exchange line stands on its own, and while the download runs its progress line is drawn
// again below it; the last one shows OK.
TEST_F(RekeyingServerTransfer, KeyExchangeLinesStandApartFromTheProgressLine)
{
    RemoteFile("big.bin", std::string(4 << 20, 'r'));
    TerminalSession terminal(TerminalLogin());
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    const size_t exchangesBefore = terminal.Shown("Key exchange #");
    terminal.TypeLine("get " + Remote() + "/big.bin");
    terminal.WaitInHistory([](const std::string& s) { return s.find("  Downloaded 4194304 bytes") != std::string::npos; },
                           "the download's statistics");
    std::vector<std::string> lines;
    std::istringstream history(terminal.History());
    for (std::string line; std::getline(history, line);)
        lines.push_back(line);
    const std::string status = " -> local " + local.File("big.bin");
    size_t during = 0;
    size_t seen = 0;
    bool downloading = false;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        downloading = (downloading || line.rfind(status, 0) == 0) && line.find("  Downloaded ") != 0;
        if (line.find("Key exchange #") == std::string::npos)
            continue;
        EXPECT_EQ(line.rfind("Key exchange #", 0), 0u) << line;
        if (++seen <= exchangesBefore || !downloading)
            continue;
        ++during;
        const std::string& next = lines[i + 1];
        EXPECT_TRUE(next.rfind(status, 0) == 0 || next.rfind("Key exchange #", 0) == 0) << next;
    }
    EXPECT_GT(during, 0u) << terminal.History();
    const auto statistics = std::find_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.rfind("  Downloaded ", 0) == 0; });
    ASSERT_NE(statistics, lines.begin());
    const std::string& last = *(statistics - 1);
    EXPECT_EQ(last.rfind(status, 0), 0u) << last;
    EXPECT_EQ(last.substr(last.size() - 4), "  OK") << last;
    terminal.TypeLine("exit");
    EXPECT_NE(terminal.WaitFor("exit-status=").find("exit-status=0"), std::string::npos);
}

} // namespace
