// The local shell: "!" alone starts it for the user, "!text" (and lls) runs one command line in it.
// The child inherits the console; Ctrl-C meant for it does not end the program (LocalShell).
#include "dravo/console/LocalShell.h"
#include "dravo/console/MessagePrinting.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/ShellCommandLine.h"
#include "foundation/SystemErrorText.h"
#include "foundation/TextConversion.h"

#include <vector>

namespace {

bool StartChild(std::vector<char> commandLine, PROCESS_INFORMATION& child)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    child = PROCESS_INFORMATION{};
    return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &child) != FALSE;
}

// Starts the first command line, else the second; waits for the child. False when neither started.
bool RunChild(const std::vector<char>& first, const std::vector<char>& second)
{
    LocalShell& shell = LocalShell::Instance();
    shell.Begin();
    PROCESS_INFORMATION child{};
    const bool started = StartChild(first, child) || StartChild(second, child);
    const DWORD error = started ? 0 : GetLastError();
    if (started) {
        shell.SetChild(child.hProcess, child.hThread);
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    shell.End();
    SetLastError(error);
    return started;
}

} // namespace

void CommandInterpreter::CommandShell(CmdLine&)
{
    if (!IsInteractive()) {
        RecordCommandFailure();
        return;
    }
    if (!RunChild(ShellCommandLine("cmd.exe", std::string()), ShellCommandLine("command.com", std::string())))
        ReportFailure(SystemErrorTextWide(GetLastError()));
}

void CommandInterpreter::RunShellLine(const widestring& text, bool fromListing)
{
    if (!IsInteractive() && !fromListing) {
        RecordCommandFailure();
        return;
    }
    const cpstring ansi = ToCodePageString(text, GetACP());
    const cpstring oem = ToCodePageString(text, GetConsoleOutputCP());
    if (!RunChild(ShellCommandLine("cmd.exe /c ", ansi), ShellCommandLine("command.com /c ", oem)))
        ReportFailure(SystemErrorTextWide(GetLastError()));
}
