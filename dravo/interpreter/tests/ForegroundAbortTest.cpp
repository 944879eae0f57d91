// The prompt's wait for a foreground transfer on a terminal under tmux: other keys are consumed,
// Esc aborts the transfer and the prompt returns; then Ctrl-C ends the session. The scripted peer
// never answers a READ.
#include "dravo/console/tests/TerminalSession.h"
#include "dravo/interpreter/tests/TransferPeer.h"

namespace {

using namespace interpretertest;

class ForegroundAbort : public ScriptedPeerRun {};

TEST_F(ForegroundAbort, EscAbortsAStalledDownloadAndOtherKeysAreConsumed)
{
    StartPeer("--version 3 --fault stall-read");
    Shell("head -c 100000 /dev/zero > " + root + "/big.bin && chown " + SshTest::kSshdUser + " " + root + "/big.bin");
    TerminalSession terminal("cd " + local.Path() + " && " + Login() + "; echo exit-status=$?");
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.Type("get big.bin");
    terminal.Keys("Enter");
    terminal.WaitFor("Press [Esc] to cancel the transfer.");
    terminal.WaitUntil([this](const std::string&) { return ReadFile(log).find("READ held") != std::string::npos; },
                       "the stalled READ");
    terminal.Type("q");
    terminal.Keys("Escape");
    const std::string screen = terminal.WaitForCount("sftp>", 2);
    EXPECT_EQ(screen.find("sftp> q"), std::string::npos) << screen;
    // Ctrl-C at the prompt ends the session as the user's.
    terminal.Keys("C-c");
    const std::string end = terminal.WaitFor("exit-status=");
    EXPECT_NE(end.find("Warning: Ctrl-C signal received."), std::string::npos) << end;
    EXPECT_NE(end.find("Session terminated on user's request."), std::string::npos) << end;
    EXPECT_NE(end.find("exit-status=0"), std::string::npos) << end;
}

} // namespace
