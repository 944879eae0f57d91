// The session tests' program: the command line parsed as dravo parses it, then one SSH session;
// exits with the session's exit code, or 2 when the command line is refused.
#include "dravo/startup/ClientParameterParser.h"
#include "dravo/startup/ProgramParameters.h"
#include "dravo/startup/ResultCode.h"
#include "dravo/startup/ShutdownEvents.h"
#include "dravo/console/Console.h"
#include "dravo/console/MessagePrinting.h"
#include "dravo/session/SshSession.h"
#include "foundation/CmdLine.h"
#include "foundation/DuDarRandomScope.h"

#include <cryptopp_network/socket.h>

int main(int argc, char** argv)
{
    Console console;
    DuDarRandomScope randomSource;
    GetUserShutdownEvent();
    GetFailureShutdownEvent();
    GetShutdownEvent();
    CryptoPP::Socket::StartSockets();
    InstallSignalHandlers();
    CmdLine commandLine(argc, argv, true);
    ProgramParameters params;
    ParameterMessages messages;
    if (!ParseClientParameters(params, commandLine, messages, ParseOptions{})) {
        messages.PrintFirstError();
        return 2;
    }
    messages.PrintWarnings();
    RunSshSession(params, u"dravotest 1.0");
    return ProgramResult().Get();
}
