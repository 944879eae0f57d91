// The interpreter's thread: the start, the loop with its wait, the next command line, parsing,
// dispatch and the failures that end a command or the whole run.
#include "dravo/interpreter/CommandInterpreter.h"

#include "dravo/startup/ProgramParameters.h"
#include "dravo/startup/ResultCode.h"
#include "dravo/startup/ShutdownEvents.h"
#include "dravo/console/MessagePrinting.h"
#include "dravo/interpreter/InterpreterText.h"
#include "dravo/interpreter/RemotePath.h"
#include "foundation/CmdLine.h"
#include "foundation/KvLibWait.h"
#include "foundation/TextConversion.h"
#include "sftp/FileTransferSession.h"

#include <array>

namespace {

// Runs the command loop of the interpreter's thread. After fetching the start directory, Run waits
// for shutdown, for the ready event or for console input, then takes a line from the given
// commands or from the console and passes it through RunCommandLine to Dispatch. Errors in a
// command's syntax are reported and the loop goes on; other exceptions end the program with a
// result code. SetSession and SetParameters must come before Run, which uses the session at once.
// The ready event is shared with the foreground queues, which get it as their done event.
constexpr DWORD kQueuePollMs = 100;
constexpr WCHAR kEscape = 27;

// The commands in the order they are tried.
struct CommandEntry {
    const char16_t* first;
    const char16_t* second; // null for a command of one name
    void (CommandInterpreter::*run)(CmdLine&);
};

// The array size must match the list: a larger number would leave entries with a null first name,
// which FindCommand would compare against. Forms such as "cd..", "lls" and "!command" are not
// listed, as Dispatch treats them itself.
const std::array<CommandEntry, 25> kCommands = {{
    {u"cd", nullptr, &CommandInterpreter::CommandCd},
    {u"lcd", nullptr, &CommandInterpreter::CommandLcd},
    {u"?", u"help", &CommandInterpreter::CommandHelp},
    {u"lmd", u"lmkdir", &CommandInterpreter::CommandLmkdir},
    {u"lrd", u"lrmdir", &CommandInterpreter::CommandLrmdir},
    {u"lpwd", nullptr, &CommandInterpreter::CommandLpwd},
    {u"dir", u"ls", &CommandInterpreter::CommandLs},
    {u"md", u"mkdir", &CommandInterpreter::CommandMkdir},
    {u"type", nullptr, &CommandInterpreter::CommandType},
    {u"get", nullptr, &CommandInterpreter::CommandGet},
    {u"put", nullptr, &CommandInterpreter::CommandPut},
    {u"queue", nullptr, &CommandInterpreter::CommandQueue},
    {u"pwd", nullptr, &CommandInterpreter::CommandPwd},
    {u"quit", u"exit", &CommandInterpreter::CommandExit},
    {u"ren", u"rename", &CommandInterpreter::CommandRename},
    {u"lren", u"lrename", &CommandInterpreter::CommandLrename},
    {u"rd", u"rmdir", &CommandInterpreter::CommandRmdir},
    {u"del", u"rm", &CommandInterpreter::CommandRm},
    {u"ldel", u"lrm", &CommandInterpreter::CommandLrm},
    {u"ln", u"symlink", &CommandInterpreter::CommandSymlink},
    {u"chmod", nullptr, &CommandInterpreter::CommandChmod},
    {u"chown", nullptr, &CommandInterpreter::CommandChown},
    {u"chgrp", nullptr, &CommandInterpreter::CommandChgrp},
    {u"ver", u"version", &CommandInterpreter::CommandVersion},
    {u"!", nullptr, &CommandInterpreter::CommandShell},
}};

// Matches the whole word exactly, so abbreviations and other spellings in upper case are not
// found. Null means that no entry fits.
const CommandEntry* FindCommand(const widestring& word)
{
    for (const CommandEntry& entry : kCommands)
        if (word == entry.first || (entry.second != nullptr && word == entry.second))
            return &entry;
    return nullptr;
}

// The raw line without its leading blanks and tabs.
widestring WithoutLeadingBlanks(const widestring& line)
{
    const size_t start = line.find_first_not_of(u" \t");
    // A line of blanks gives npos and becomes empty; "  ls" starts at 2 and becomes "ls".
    return start == widestring::npos ? widestring() : widestring(line, start);
}

bool AllIdle(std::initializer_list<TransferQueue*> queues)
{
    for (TransferQueue* queue : queues)
        if (!queue->IsIdle())
            return false;
    return true;
}

} // namespace

void CommandThread::Create(ThreadRef<SessionCommandThread>& slot, const ProgramParameters& parameters)
{
    auto* thread = new CommandThread();
    slot = ThreadRef<SessionCommandThread>(thread);
    // Goes through the pointer to the concrete class, since the slot is typed for the base.
    thread->SetParameters(parameters);
}

CommandInterpreter::CommandInterpreter() = default;

CommandInterpreter::~CommandInterpreter() = default;

void CommandInterpreter::BindSession(FileTransferSession& session) { SetSession(&session); }

// Also accepts null, which clears the session in the interpreter and its two helpers but skips the
// queues, as there are none to reach then.
void CommandInterpreter::SetSession(FileTransferSession* session)
{
    m_session = session;
    m_progress.SetSession(session, this);
    m_status.SetSession(session, this);
    if (session != nullptr) {
        // Both foreground queues signal the event that Run waits on, so the end of a foreground
        // transfer brings the next prompt.
        session->ForegroundDownloads().SetForegroundDoneEvent(m_readyEvent);
        session->ForegroundUploads().SetForegroundDoneEvent(m_readyEvent);
    }
}

void CommandInterpreter::SetParameters(const ProgramParameters& parameters)
{
    m_versionText = parameters.versionText;
    // Clears first, so a second call replaces the commands rather than adding to them.
    m_commands.clear();
    for (const widestring& command : parameters.commands)
        m_commands.push_back(command);
    m_continueOnError = parameters.continueOnError;
    m_backgroundDefault = parameters.backgroundDefault;
}

// False if commands were given, and also if the input is a file or a pipe. Run then leaves the
// input handle out of its wait.
bool CommandInterpreter::IsInteractive()
{
    constexpr DWORD characterDevice = 2;
    return m_commands.empty() && m_console.GetInputType() == characterDevice;
}

void CommandInterpreter::RecordCommandFailure()
{
    // Keeps only the first failure, as the result must still be 0. Numbers start at 1, so a
    // failure in the first command gives 1000 and in the third 1002. Lines read from the console
    // don't raise the number and leave the result alone.
    if (!IsInteractive() && m_commandNumber != 0 && m_result.Get() == 0)
        m_result.Set(static_cast<int32_t>(m_commandNumber + 999));
}

uint32_t CommandInterpreter::SftpVersion() const { return m_session->Version(); }

TransferQueue& CommandInterpreter::ForegroundDownloadQueue() { return m_session->ForegroundDownloads(); }
TransferQueue& CommandInterpreter::ForegroundUploadQueue() { return m_session->ForegroundUploads(); }
TransferQueue& CommandInterpreter::BackgroundDownloadQueue() { return m_session->BackgroundDownloads(); }
TransferQueue& CommandInterpreter::BackgroundUploadQueue() { return m_session->BackgroundUploads(); }

widestring CommandInterpreter::ResolveRemotePath(const widestring& path) const
{
    return ResolveAgainst(m_remoteDir, path);
}

// If the server can't resolve the path, the local text rules are used instead, so the caller gets
// a path in either case and no error.
widestring CommandInterpreter::NormalizeRemotePath(const widestring& path, bool askServer)
{
    if (askServer) {
        widestring canonical;
        if (m_session->RealPath(path, canonical, INFINITE).Succeeded())
            return canonical;
    }
    return NormalizeAbsolutePath(path);
}

void CommandInterpreter::PrintTransferStatus() { m_status.PrintTransferStatus(); }

BackgroundTransferPrinter& CommandInterpreter::GetBackgroundPrinter() { return m_status; }

void CommandInterpreter::SetRemoteDirectory(const widestring& path) { m_remoteDir = path; }

void CommandInterpreter::ResetForegroundEvent() { m_readyEvent.Reset(); }

void CommandInterpreter::WriteColored(const widestring& text, const ColourMap& colours)
{
    m_console.WriteColored(text, colours, false);
}

int32_t CommandInterpreter::ConsoleWidth() { return m_console.Width(); }

void CommandInterpreter::Run()
{
    m_transferMode = m_session->DefaultTransferMode();
    if (!ReadInitialDirectory())
        return;
    for (;;) {
        // The order gives the wait's index its meaning: 0 shutdown, 1 ready, 2 console. A wait for
        // several handles reports the lowest one signalled, so shutdown goes before a new prompt,
        // and a prompt before loose key input.
        std::vector<HANDLE> handles{GetShutdownEvent().Get(), m_readyEvent.Get()};
        if (IsInteractive())
            handles.push_back(m_console.InputHandle());
        DWORD index = 0;
        KvLib::Wait().WaitForMultiple(handles, INFINITE, false, index);
        if (index == WAIT_OBJECT_0) {
            // Cancels all four queues and waits for them, so that no transfer is still active when
            // the thread's loop ends.
            WaitForQueues(false);
            return;
        }
        // Possible only in interactive mode, when the third handle is present. The ready event is
        // not signalled at this point, so the keys are not meant for a prompt.
        if (index == WAIT_OBJECT_0 + 2) {
            ConsumeConsoleInput();
            continue;
        }
        // Comes before the next line is read, so the transfer status appears above the prompt.
        PrintTransferStatus();
        widestring line;
        // The read was cancelled without reaching the end of the input; go back to waiting.
        if (!NextCommandLine(line))
            continue;
        try {
            RunCommandLine(line);
        } catch (const std::exception& error) {
            ReportFatal(200, Concat(u"Unexpected error. ", FromAnsiText(error.what())));
            return;
        } catch (...) {
            ReportFatal(1, u"Unexpected error occured.");
            return;
        }
    }
}

// On false the error has been printed, the result set and the shutdown signalled, so Run can
// simply return.
bool CommandInterpreter::ReadInitialDirectory()
{
    try {
        widestring directory;
        const SFTP::SftpStatus status = m_session->RealPath(u".", directory, INFINITE);
        if (status.Succeeded()) {
            SetRemoteDirectory(directory);
            return true;
        }
        PrintMessage(Concat(u"Error getting inital remote working directory: ", ServerMessage(status.Text())),
                     MessageError);
    } catch (const std::exception& error) {
        PrintMessage(Concat(u"Error getting initial remote working directory: ", FromAnsiText(error.what())),
                     MessageError);
    }
    // Both kinds of failure arrive here, the refused request and the exception; success has
    // returned above.
    ProgramResult().SetFirst(203);
    SignalFailureShutdown();
    return false;
}

void CommandInterpreter::ReportFatal(int32_t code, const widestring& text)
{
    PrintMessage(text, MessageWarning);
    ProgramResult().SetFirst(code);
    SignalFailureShutdown();
}

void CommandInterpreter::WaitForQueues(bool foregroundOnly)
{
    TransferQueue* fgDown = &ForegroundDownloadQueue();
    TransferQueue* fgUp = &ForegroundUploadQueue();
    TransferQueue* bgDown = &BackgroundDownloadQueue();
    TransferQueue* bgUp = &BackgroundUploadQueue();
    // All queues are told to cancel before the wait begins, so they wind down at the same time
    // instead of one after the other.
    fgDown->CancelAll();
    fgUp->CancelAll();
    if (!foregroundOnly) {
        bgDown->CancelAll();
        bgUp->CancelAll();
    }
    // Blocks the interpreter's thread, looking again every 100 ms. With foregroundOnly the
    // background transfers are neither cancelled nor waited for.
    while (foregroundOnly ? !AllIdle({fgDown, fgUp}) : !AllIdle({fgDown, fgUp, bgDown, bgUp}))
        Sleep(kQueuePollMs);
}

void CommandInterpreter::ConsumeConsoleInput()
{
    // Takes one record for each wake-up. It has to be read even if it is of no interest, because
    // the handle stays signalled while records are pending and Run would spin.
    INPUT_RECORD record{};
    if (!m_console.ReadInputRecord(record))
        return;
    // Reacts to Escape going down, not to its release, and cancels the foreground transfers only.
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar == kEscape)
        WaitForQueues(true);
}

// Gives commands from the parameters first, otherwise a line from the console or redirected input.
// False means a cancelled read; the end of either source is returned as an "exit" line, so the run
// ends through CommandExit like a typed one.
bool CommandInterpreter::NextCommandLine(widestring& line)
{
    if (!IsInteractive() && !m_commands.empty()) {
        // After a failure the remaining commands are skipped unless continueOnError is set.
        if (m_commandNumber < m_commands.size() && (m_result.Get() == 0 || m_continueOnError)) {
            ++m_commandNumber;
            line = m_commands[m_commandNumber - 1];
            m_console.Write(widestring(u"sftp> "), ColourMap{{0, 0}}, false);
            m_console.Write(Concat(line, u"\n"), ColourMap{{0, 0}}, false);
            return true;
        }
        // Hands the first command failure over as the program's result, but leaves a result that
        // is already there.
        if (ProgramResult().Get() == 0)
            ProgramResult().Set(m_result.Get());
        m_console.Write(widestring(u"\n"), ColourMap{{0, 0}}, false);
        line = u"exit";
        return true;
    }
    LineRequest request;
    request.prompt.text = u"sftp> ";
    request.prompt.colours = ColourMap{{0, 1}};
    if (m_console.ReadLine(request)) {
        line = request.result;
        request.result.Wipe();
        return true;
    }
    // Without the reset Run would find the event still signalled and prompt again at once.
    ResetForegroundEvent();
    if (!m_console.IsInputAtEnd())
        return false;
    m_console.Write(widestring(u"\n"), ColourMap{{0, 0}}, false);
    line = u"exit";
    return true;
}

// Turns a command line error into a warning and a recorded failure, so one bad line does not end
// the loop. Other exceptions pass through to Run.
void CommandInterpreter::RunCommandLine(widestring& line)
{
    widestring text = WithoutLeadingBlanks(line);
    CmdLine commandLine(text, false, false);
    try {
        Dispatch(commandLine);
    } catch (const CmdLine::Err& error) {
        ReportFailure(ToWideString(CmdLine::Err::NarrowMessage(error)));
    }
}

void CommandInterpreter::Dispatch(CmdLine& commandLine)
{
    const WCHAR* typed = nullptr;
    commandLine.GetText(typed);
    // Keeps the raw text, since the shell cases below pass on the rest of the line as typed
    // instead of parsed parameters.
    const widestring line(typed);
    widestring word;
    // An empty line has no command and is not an error.
    if (!commandLine.GetCommand(word, false))
        return;
    // Inserts the missing blank and dispatches once more. The new word is plain "cd" or "lcd", so
    // this can't repeat.
    if (word == u"cd.." || word == u"lcd..") {
        commandLine.CheckUnreferenced(false);
        widestring again = word == u"cd.." ? widestring(u"cd ..") : widestring(u"lcd ..");
        CmdLine rewritten(again, false, false);
        Dispatch(rewritten);
        return;
    }
    if (const CommandEntry* entry = FindCommand(word)) {
        commandLine.GetCommand(word, true);
        (this->*entry->run)(commandLine);
        return;
    }
    // Cutting off word.size() characters relies on the line starting with the command, which
    // RunCommandLine ensures by removing leading blanks. "lls /tmp" thus becomes "ls -l /tmp".
    if (word == u"lls" || word == u"ldir") {
        // The local listing: the user's shell lists in long form (the "dir" of the local shell).
        RunShellLine(Concat(u"ls -l", widestring(line, word.size())), true);
        return;
    }
    // For a command typed directly after the mark: "!ls -a" runs "ls -a". A lone "!" is found in
    // the table above.
    if (!line.empty() && line[0] == u'!') {
        RunShellLine(widestring(line, 1), false);
        return;
    }
    commandLine.ThrowInvalidCommand();
}

// Only signals the shutdown. Run leaves its loop at the next wait, where it also cancels the
// queues.
void CommandInterpreter::CommandExit(CmdLine& commandLine)
{
    commandLine.CheckUnreferenced(false);
    SignalUserShutdown();
}
