// dravo at its prompt on a terminal under tmux, as other programs see it: the command line that
// ps shows, and the signals that end it.
#include "testsupport/TerminalSession.h"
#include "dravo/interpreter/tests/InterpreterSupport.h"

#include <csignal>

namespace {

using namespace interpretertest;

// Each test starts dravo through a shell that writes its own pid and then becomes the program, so
// the pid in the file is dravo's. With that pid, one test reads the process's arguments through ps
// and the other sends it signals. Both wait for the prompt first, so login is over by then.
class RunningProgram : public DravoRun {};

TEST_F(RunningProgram, ItsCommandLineShowsEverythingButTheSecrets)
{
    const std::string password = SshTest::kSshdPassword;
    // The mask keeps the length: "phrase-of-pp" becomes 12 asterisks.
    const auto masked = [](const std::string& value) { return std::string(value.size(), '*'); };
    const std::string others = "-proxyUsername=someone -pp=phrase-of-pp -keypairPassphrase=phrase-of-file "
                               "-proxyPassword=word-of-proxy";
    TerminalSession terminal(TerminalLoginWritingPid(others, output.File("pid")));
    ASSERT_TRUE(terminal.Started());
    terminal.WaitFor("sftp>");
    const std::string shown = Shell("ps -ww -o args= -p " + std::to_string(PidIn(output.File("pid"))));
    // The whole line is compared, so a changed switch name, user name or host key argument fails
    // too.
    EXPECT_EQ(shown, BuiltProgram("dravo") + " " + Target(peer->Port()) + TrustHostKeys(*peer) + " -pw=" +
                         masked(password) + " -proxyUsername=someone -pp=" + masked("phrase-of-pp") +
                         " -keypairPassphrase=" + masked("phrase-of-file") + " -proxyPassword=" +
                         masked("word-of-proxy") + "\n");
    terminal.TypeLine("exit");
    EXPECT_NE(terminal.WaitFor("exit-status=").find("exit-status=0"), std::string::npos);
}

// A terminate request and the terminal's hang-up each end the session as the user's end.
TEST_F(RunningProgram, TerminateAndHangUpEndTheSessionWithTheirWarnings)
{
    const struct {
        int signalNumber;
        const char* warning;
    } cases[] = {
        {SIGTERM, "Warning: Terminate signal received."},
        {SIGHUP, "Warning: Ctrl-Break signal received."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        // The directory outlasts each round and PidIn accepts the first complete line, so a shared
        // file could yield the previous program's pid.
        const std::string pidFile = output.File("pid-" + std::to_string(c.signalNumber));
        TerminalSession terminal(TerminalLoginWritingPid("", pidFile));
        ASSERT_TRUE(terminal.Started());
        terminal.WaitFor("sftp>");
        ASSERT_EQ(::kill(PidIn(pidFile), c.signalNumber), 0);
        const std::string end = terminal.WaitFor("exit-status=");
        EXPECT_NE(end.find(c.warning), std::string::npos) << end;
        EXPECT_NE(end.find("Session terminated on user's request."), std::string::npos) << end;
        // A process killed by the signal itself would show 143 for SIGTERM or 129 for SIGHUP.
        EXPECT_NE(end.find("exit-status=0"), std::string::npos) << end;
    }
}

} // namespace
