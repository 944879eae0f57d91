// Transfers at the prompt on a terminal under tmux: a background get whose status appears before
// a later prompt, the foreground hint, the queue command's texts, listings and removals, and the
// progress lines of a file with wide characters in its name through a storm of resizes.
#include "testsupport/TerminalSession.h"
#include "dravo/interpreter/tests/SlowLinkRelay.h"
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

// The relay between dravo and the server makes a download of a few megabytes last seconds.
class TransferOverASlowLink : public SlowLinkRun {};

// Both downloads draw their progress lines in the columns the name takes: the first at one width,
// the second through a storm of resizes, which also comes at the prompt. Every line is there
// once, those above the one being drawn stay whole, and so does a typed line that a narrower
// terminal cut.
TEST_F(TransferOverASlowLink, AWideNameKeepsTheProgressLinesInTheirColumnsThroughResizes)
{
    // 15 characters in 18 columns: the last three before the extension are wide.
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt";
    const size_t nameColumns = 18;
    const std::string content(4u << 20, 'w');
    RemoteFile(name, content);
    TerminalSession terminal(TerminalLogin());
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.TypeLine("cd " + Remote());
    terminal.WaitForCount("sftp>", 2);
    terminal.TypeLine("get \"" + name + "\"");
    std::string screen = terminal.WaitForCount("sftp>", 3);
    EXPECT_EQ(ReadFile(local.File(name)), content);
    // The percentage in the last columns but one, and "OK" over it.
    const std::string remoteLine = "remote " + Remote() + "/" + name + "\n";
    const std::string localPath = local.File(name);
    const std::string localLine =
        " -> local " + localPath + std::string(75 - 10 - (localPath.size() - name.size() + nameColumns), ' ') + "  OK\n";
    EXPECT_NE(screen.find(remoteLine + localLine + "  Downloaded 4194304 bytes, "), std::string::npos) << screen;

    const auto storm = [&] {
        for (int round = 0; round < 8; ++round) {
            terminal.Resize(40, 25);
            terminal.Resize(80, 18);
            terminal.Resize(60, 25);
            terminal.Resize(80, 25);
        }
    };
    terminal.TypeLine("get \"" + name + "\" stormed.txt");
    terminal.WaitFor(" -> local " + local.File("stormed.txt"));
    storm();
    terminal.WaitForCount("sftp>", 4);
    storm();
    // The program takes the sizes after the terminal: once it has taken the last, a line typed as
    // wide as the terminal but for its last columns is shown on one line.
    for (int pass = 0;; ++pass) {
        ASSERT_LT(pass, 100) << terminal.Screen();
        const std::string settled = "settled-" + std::to_string(pass) + "-" + std::string(50, 'p');
        terminal.TypeLine("!echo " + settled);
        if (terminal.WaitFor("\n" + settled + "\n").find("sftp> !echo " + settled + "\n") != std::string::npos)
            break;
    }
    // A line typed at the prompt comes back whole after a narrower terminal cut it.
    const std::string echoed = "after-the-storm-" + std::string(50, 's');
    const std::string typed = "sftp> !echo " + echoed;
    terminal.Type("!echo " + echoed);
    terminal.WaitFor(typed);
    terminal.Resize(40, 25);
    terminal.WaitUntil([&](const std::string& s) { return s.find(typed.substr(40)) == std::string::npos; },
                       "the typed line cut at 40 columns");
    terminal.Resize(80, 25);
    terminal.WaitFor(typed + "\n");
    terminal.Keys("Enter");
    terminal.WaitFor("\n" + echoed + "\n");
    EXPECT_EQ(ReadFile(local.File("stormed.txt")), content);
    const std::string history = terminal.History();
    for (const auto& [line, count] : std::vector<std::pair<std::string, size_t>>{
             {"Connecting to SSH2 server", 1},
             {"Remote working directory: " + Remote() + "\n", 1},
             {remoteLine, 2},
             {localLine, 1},
             {" -> local ", 2},
             {"  Downloaded 4194304 bytes, ", 2},
             {typed + "\n", 1},
             {"\n" + echoed + "\n", 1},
         })
        EXPECT_EQ(TerminalSession::Count(history, line), count) << line << "\n" << history;
    terminal.TypeLine("exit");
    EXPECT_NE(terminal.WaitFor("exit-status=").find("exit-status=0"), std::string::npos);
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
