// The prompt on a terminal under tmux: commands typed at "sftp> ", a failing command that leaves
// the session going, a shell line with multi-byte text, the shell itself, exit, and Ctrl-C.
#include "testsupport/TerminalSession.h"
#include "dravo/interpreter/tests/InterpreterSupport.h"

namespace {

using namespace interpretertest;

class Interactive : public DravoRun {};

TEST_F(Interactive, ThePromptRunsTypedCommandsAndShellLines)
{
    TerminalSession terminal(TerminalLogin());
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.Type("cd " + Remote());
    terminal.Keys("Enter");
    terminal.WaitFor("Remote working directory: " + Remote());
    terminal.Type("EXIT");
    terminal.Keys("Enter");
    terminal.WaitFor("Warning: Invalid command: EXIT.");
    const std::string text = "\xC3\xA4\xC3\xB6\xE2\x82\xAC-multi-byte-\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
    terminal.Type("!printf %s " + text + " > shell-out");
    terminal.Keys("Enter");
    terminal.WaitForCount("sftp>", 4);
    EXPECT_EQ(ReadFile(local.File("shell-out")), text);
    // "!" with a blank starts the shell itself and ignores the word after it. Keys typed before the
    // shell has the terminal are read by the program, so the shell's prompt comes first.
    terminal.Type("! ignored");
    terminal.Keys("Enter");
    terminal.WaitFor(kLocalShellPrompt);
    terminal.Type("echo in-shell > from-shell; exit");
    terminal.Keys("Enter");
    terminal.WaitForCount("sftp>", 5);
    EXPECT_EQ(ReadFile(local.File("from-shell")), "in-shell\n");
    terminal.Type("exit");
    terminal.Keys("Enter");
    const std::string screen = terminal.WaitFor("exit-status=");
    EXPECT_NE(screen.find("Session terminated on user's request."), std::string::npos) << screen;
    EXPECT_NE(screen.find("exit-status=0"), std::string::npos) << screen;
}

TEST_F(Interactive, CtrlCAtThePromptEndsTheSessionAsTheUsers)
{
    TerminalSession terminal(TerminalLogin());
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    terminal.Keys("C-c");
    const std::string end = terminal.WaitFor("exit-status=");
    EXPECT_NE(end.find("Warning: Ctrl-C signal received."), std::string::npos) << end;
    EXPECT_NE(end.find("Session terminated on user's request."), std::string::npos) << end;
    EXPECT_NE(end.find("exit-status=0"), std::string::npos) << end;
}

} // namespace
