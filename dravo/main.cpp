// dravo: start-up, the help pages or the session, shutdown and the exit code.
#include "dravo/startup/ClientParameterParser.h"
#include "dravo/startup/ProgramParameters.h"
#include "dravo/startup/ParameterRegistration.h"
#include "dravo/startup/ResultCode.h"
#include "dravo/session/SshSession.h"
#include "dravo/startup/ShutdownEvents.h"
#include "dravo/console/MessagePrinting.h"
#include "foundation/CmdLine.h"
#include "foundation/OutOfMemoryHandler.h"
#include "foundation/StructuredException.h"
#include "foundation/TextConversion.h"
#include "foundation/DuDarRandomScope.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp_network/socket.h>

namespace {

constexpr int32_t ExitUnknownError = 1;
constexpr int32_t ExitUsageError = 2;

struct HelpRequest {
    bool usage = false;
    bool parameters = false;
    bool examples = false;
    bool codes = false;
    bool full = false;
    bool oneParameter = false;
    widestring parameter;

    // full is set only together with the four page flags, so it can be left out here.
    bool Any() const { return usage || parameters || examples || codes || oneParameter; }
};

HelpRequest FindHelpRequest(CmdLine& commandLine, const ParameterSet& set)
{
    HelpRequest help;
    // Looked up before the general switches and kept even when full help is asked for; PrintHelp
    // then lets the whole parameters page stand in for the single parameter.
    help.oneParameter = set.FindHelpParameter(commandLine, help.parameter);
    if (commandLine.IsHelpRequested()) {
        help.full = help.usage = help.parameters = help.examples = help.codes = true;
        return help;
    }
    help.usage = commandLine.HasSwitch(u"help-usage", true);
    help.parameters = commandLine.HasSwitch(u"help-params", true);
    help.examples = commandLine.HasSwitch(u"help-examples", true);
    help.codes = commandLine.HasSwitch(u"help-codes", true);
    return help;
}

// Prints the requested pages after the banner, each set off by an empty line, then a hint on
// further help. refused tells that the command line was rejected, not that help was asked for.
void PrintHelp(ParameterSet& set, ParameterMessages& messages, const HelpRequest& help, bool refused)
{
    set.PrintBanner();
    set.PrintLegalNotice();
    // Errors can be there only after a refused command line, as a help request skips the parsing
    // that fills messages.
    if (messages.HasErrors()) {
        set.WriteText(u"\n");
        messages.PrintFirstError();
    }
    if (help.usage) {
        set.WriteText(u"\n");
        set.PrintUsagePage();
    }
    if (help.parameters) {
        set.WriteText(u"\n");
        set.PrintParametersPage();
    } else if (help.oneParameter) {
        set.WriteText(u"\n");
        set.PrintParameterHelp(help.parameter);
    }
    if (help.examples) {
        set.WriteText(u"\n");
        set.PrintExamplesPage();
    }
    if (help.codes) {
        set.WriteText(u"\n");
        set.PrintReturnCodesPage();
    }
    // Short answers end without a hint: after -help-codes alone, just the return codes follow the
    // banner and the notice.
    if (!refused && !help.full && !help.parameters)
        return;
    const char16_t* pages = u"  dravo -help-params   (display parameters help)\n"
                            u"  dravo -help-<param>  (display help for a particular parameter)\n"
                            u"  dravo -help-examples (display examples)\n"
                            u"  dravo -help-codes    (display return codes)\n";
    widestring hint(u"\n");
    hint.append(refused ? u"To learn more about dravo, try:\n" : u"To more easily read the above help, try:\n");
    if (help.full) {
        hint.append(u"  dravo -help-usage    (display usage)\n");
        hint.append(u"  dravo -help | more   (displays help page by page)\n"
                    u"  dravo -help > h.txt  (creates a text file you can open e.g. with Notepad)\n");
        hint.append(pages);
    } else if (refused)
        hint.append(pages);
    else
        hint.append(u"  dravo -help-<param>        (display help for a particular parameter)\n"
                    u"  dravo -help-params | more  (displays help page by page)\n");
    set.WriteText(hint);
}

// Failures are swallowed because they would otherwise reach the handlers in main and turn a
// finished session's result into ExitUnknownError.
void ShutdownWinsock()
{
    try {
        CryptoPP::Socket::ShutdownSockets();
    } catch (...) {
        // Nothing is left to do about it at exit.
    }
}

// Exception texts are taken to be in the system's ANSI code page and are read up to their
// terminating zero.
widestring FromAnsi(const char* text)
{
    return ToWideString(cpstring(text, cpstring::UpToZero, GetACP()));
}

// The command line into the parameters, then the session or the help pages; the objects of the
// command line (the CmdLine wiping its texts last) are gone when it returns.
void RunCommandLine(int argc, char** argv)
{
    // Wiping: the secrets in the caller's argument strings are overwritten at once, the copies at
    // destruction, so passwords do not stay readable in the process's command line; the rest of it
    // stays, so that sessions can be told apart.
    CmdLine commandLine(argc, argv, SecretParameterNames());
    widestring program;
    commandLine.GetParam(0, program, true);
    ParameterSet set;
    RegisterClientParameters(set);
    set.SetProgramName(u"dravo");
    set.SetDescription(u"a command line SFTP client");
    ProgramParameters params;
    ParameterMessages messages;

    // Help is looked for before the parameters are parsed, so it is given even when the rest of
    // the command line would be refused.
    HelpRequest help = FindHelpRequest(commandLine, set);
    bool refused = false;
    if (!help.Any()) {
        if (ParseClientParameters(params, commandLine, messages, ParseOptions{})) {
            set.PrintBanner();
            set.PrintLegalNotice();
            set.WriteText(u"\n");
            if (messages.PrintWarnings())
                set.WriteText(u"\n");
            params.versionText = set.GetVersionText();
            RunSshSession(params, params.versionText);
            return;
        }
        // A refused command line gets the usage page along with its first error.
        refused = true;
        help.usage = true;
    }
    PrintHelp(set, messages, help, refused);
    // Help that was asked for sets this result as well; only the session path leaves without it.
    ProgramResult().Set(ExitUsageError);
}

void Run(int argc, char** argv)
{
    InstallStructuredExceptionTranslator();
    InstallOutOfMemoryHandler();
    Console console;
    DuDarRandomScope randomSource;
    // The returned events are not used here; asking for each one before InstallSignalHandlers
    // means the calls have been made once by the time a handler can run.
    GetUserShutdownEvent();
    GetFailureShutdownEvent();
    GetShutdownEvent();
    SetConsoleTitleA("Halvane SFTP Client");
    // The sockets have to be up before the session and stay so until RunCommandLine has destroyed
    // its objects; ShutdownWinsock is the counterpart.
    CryptoPP::Socket::StartSockets();
    InstallSignalHandlers();
    RunCommandLine(argc, argv);
    ShutdownWinsock();
}

} // namespace

// Whatever Run throws ends here as a printed message and the result ExitUnknownError.
// CryptoPP::Exception derives from std::exception, so its handler has to come first, or its text
// would get the "std::exception caught" prefix.
int main(int argc, char** argv)
{
    try {
        Run(argc, argv);
    } catch (const TException& error) {
        ProgramResult().Set(ExitUnknownError);
        PrintMessage(FromAnsi(TException::NarrowMessage(error).c_str()), MessageError);
    } catch (const CryptoPP::Exception& error) {
        ProgramResult().Set(ExitUnknownError);
        PrintMessage(FromAnsi(error.what()), MessageError);
    } catch (const std::exception& error) {
        ProgramResult().Set(ExitUnknownError);
        widestring text(u"std::exception caught: ");
        text.append(FromAnsi(error.what()));
        PrintMessage(text, MessageError);
    } catch (...) {
        ProgramResult().Set(ExitUnknownError);
        PrintMessage(u"Unrecognized exception caught.", MessageError);
    }
    // The result is shared state, set along the way by RunCommandLine or by a handler above, and
    // is turned into the exit code only here.
    return ProcessExitCode(ProgramResult().Get());
}
