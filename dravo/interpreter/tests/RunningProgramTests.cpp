// dravo at its prompt on a terminal under tmux, as other programs see it: the signals that end it.
#include "testsupport/TerminalSession.h"
#include "dravo/interpreter/tests/InterpreterSupport.h"

#include <csignal>

namespace {

using namespace interpretertest;

class RunningProgram : public DravoRun {};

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
        const std::string pidFile = output.File("pid-" + std::to_string(c.signalNumber));
        TerminalSession terminal(TerminalLoginWritingPid("", pidFile));
        ASSERT_TRUE(terminal.Started());
        terminal.WaitFor("sftp>");
        ASSERT_EQ(::kill(PidIn(pidFile), c.signalNumber), 0);
        const std::string end = terminal.WaitFor("exit-status=");
        EXPECT_NE(end.find(c.warning), std::string::npos) << end;
        EXPECT_NE(end.find("Session terminated on user's request."), std::string::npos) << end;
        EXPECT_NE(end.find("exit-status=0"), std::string::npos) << end;
    }
}

} // namespace
