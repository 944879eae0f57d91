// The command interpreter of dravo: the thread that reads commands at the "sftp> " prompt (or takes
// them from the command list), parses each line, runs it against the SFTP session and the local
// file system, and turns failed commands into warnings and, in command-list mode, into the exit
// code 999 + the entry's number. Remote work goes through the session's requests, list operations
// and transfer queues; all output goes through the console.
#pragma once

#include "dravo/console/Console.h"
#include "foundation/PathText.h"
#include "sftp/BackgroundTransferPrinter.h"
#include "sftp/FailureTexts.h"
#include "sftp/RemoteTreeOperation.h"
#include "sftp/ResultCode.h"
#include "sftp/SessionFrontEnd.h"
#include "sftp/SftpStatus.h"
#include "sftp/TransferPrinterBase.h"
#include "sftp/TransferProgressPrinter.h"
#include "sftp/TransferQueue.h"
#include "sftp/TransferRequests.h"

#include "foundation/KvLibEvent.h"
#include "foundation/KvLibFindFiles.h"

#include <cstdint>
#include <vector>

class CmdLine;
class FileTransferSession;
class ProgramParameters;
struct TwoPathCommand;

// Local full paths come back with "/" (the platform's path map).
inline constexpr WCHAR kLocalSeparator = u'/';

class CommandInterpreter : public SessionCommandThread, public RemoteOperationHost, public TransferPrinterHost {
public:
    CommandInterpreter();
    ~CommandInterpreter() override;

    void Start() override { StartThreadImpl(this); }
    // Stores the session and binds both printers and the foreground queues' done event to it.
    void BindSession(FileTransferSession& session) override;
    void SetSession(FileTransferSession* session);
    // The version text, the command list, -ce and -bg.
    void SetParameters(const ProgramParameters& parameters);

    // True only without a command list and with the standard input a character device.
    bool IsInteractive() override;
    // In command-list mode, the first failure stores 999 + the entry's number.
    void RecordCommandFailure() override;
    uint32_t SftpVersion() const;

    TransferQueue& ForegroundDownloadQueue();
    TransferQueue& ForegroundUploadQueue();
    TransferQueue& BackgroundDownloadQueue();
    TransferQueue& BackgroundUploadQueue();

    // Empty: the current remote directory; "/...": as it is; else joined to the current directory.
    widestring ResolveRemotePath(const widestring& path) const;
    // With askServer, REALPATH's answer when it succeeds; otherwise an absolute path rebuilt without
    // empty components, "." and ".." (a relative path is returned unchanged).
    widestring NormalizeRemotePath(const widestring& path, bool askServer);

    // One action line: the action text, the path fitted to the width, then "OK" at the right edge;
    // or, after RecordCommandFailure, the action text with the whole path, a line end and the
    // failure as a warning after the error prefix (the status's whole text, the system's text of
    // the error code).
    void RunRemoteAction(const widestring& action, const widestring& errorPrefix, const widestring& path,
                         const SFTP::SftpStatus& status, bool missingIsSuccess) override;
    void RunLocalAction(const widestring& action, const widestring& errorPrefix, const widestring& path,
                        DWORD errorCode);

    // The action lines of the single file operations (texts: FailureTexts.h); the remote ones
    // take the finished request's status, the local ones the Windows error code.
    void ReportRemoteMkdir(const widestring& path, const SFTP::SftpStatus& status);
    void ReportRemoteRmdir(const widestring& path, const SFTP::SftpStatus& status);
    void ReportRemoteRemove(const widestring& path, const SFTP::SftpStatus& status);
    void ReportRemoteChmod(const widestring& path, const SFTP::SftpStatus& status);
    void ReportRemoteChown(const widestring& path, const SFTP::SftpStatus& status);
    void ReportRemoteChgrp(const widestring& path, const SFTP::SftpStatus& status);
    // The status of the STAT that should have given the existing owner and group.
    void ReportChownLookupFailure(const widestring& path, const SFTP::SftpStatus& status);
    void ReportChgrpLookupFailure(const widestring& path, const SFTP::SftpStatus& status);
    void ReportLocalMkdir(const widestring& path, DWORD errorCode);
    void ReportLocalRmdir(const widestring& path, DWORD errorCode);
    void ReportLocalRemove(const widestring& path, DWORD errorCode);

    // The status lines that background transfers left, before the prompt.
    void PrintTransferStatus();
    BackgroundTransferPrinter& GetBackgroundPrinter();
    void SetRemoteDirectory(const widestring& path);
    // Resets the foreground-done event; a failure raises KvLib::EventException.
    void ResetForegroundEvent();

    // RemoteOperationHost and TransferPrinterHost.
    void WriteColored(const widestring& text, const ColourMap& colours) override;
    int32_t ConsoleWidth() override;
    void QueueDownload(const TransferSettings& settings, bool background) override;
    KvLib::Event& ForegroundDoneEvent() override { return m_readyEvent; }

protected:
    void Run() override;

private:
    // Dispatch and the loop (CommandInterpreter.cpp).
    bool ReadInitialDirectory();
    void WaitForQueues(bool foregroundOnly);
    void ConsumeConsoleInput();
    // False when no command runs in this pass.
    bool NextCommandLine(widestring& line);
    void RunCommandLine(widestring& line);
    // The command of the line, or the shell for "!" and lls (which read the line as typed).
    void Dispatch(CmdLine& commandLine);
    void ReportFatal(int32_t code, const widestring& text);

public:
    // Command branches; each takes the parsed line (and the raw line where the shell needs it).
    // File and directory commands (DirectoryCommands.cpp, LocalCommands.cpp, AttributeCommands.cpp).
    void CommandCd(CmdLine& commandLine);
    void CommandLcd(CmdLine& commandLine);
    void CommandHelp(CmdLine& commandLine);
    void CommandLmkdir(CmdLine& commandLine);
    void CommandLrmdir(CmdLine& commandLine);
    void CommandLpwd(CmdLine& commandLine);
    void CommandLs(CmdLine& commandLine);
    void CommandMkdir(CmdLine& commandLine);
    void CommandPwd(CmdLine& commandLine);
    void CommandExit(CmdLine& commandLine);
    void CommandRename(CmdLine& commandLine);
    void CommandLrename(CmdLine& commandLine);
    void CommandRmdir(CmdLine& commandLine);
    void CommandRm(CmdLine& commandLine);
    void CommandLrm(CmdLine& commandLine);
    void CommandSymlink(CmdLine& commandLine);
    void CommandChmod(CmdLine& commandLine);
    void CommandChown(CmdLine& commandLine);
    void CommandChgrp(CmdLine& commandLine);
    void CommandVersion(CmdLine& commandLine);
    // The local shell (ShellCommands.cpp): "!" alone, and one shell command line.
    void CommandShell(CmdLine& commandLine);
    void RunShellLine(const widestring& text, bool fromListing);
    // Transfer and queue commands (TransferCommands.cpp).
    void CommandType(CmdLine& commandLine);
    void CommandGet(CmdLine& commandLine);
    void CommandPut(CmdLine& commandLine);
    void CommandQueue(CmdLine& commandLine);

    // Helpers the commands share.
    // The resolved remote path split for a mask: the directory (normalised) and the mask (empty
    // when the last component holds no "*" or "?"; the directory is then the path itself).
    void SplitRemoteMask(const widestring& path, widestring& directory, widestring& mask);
    // Parameter 1 as a full local path, split at its last separator, the last component being the
    // mask when it holds "*" or "?" (else the mask is empty). False, after reporting the failure,
    // when the full path cannot be made.
    bool LocalPathParam(CmdLine& commandLine, widestring& path, PathParts& parts, widestring& mask);
    // GetFullPathName; false with the Windows error code when it fails.
    static bool FullLocalPath(const widestring& path, widestring& full, DWORD& errorCode);
    // FullLocalPath, keeping the path as typed when it fails.
    static widestring FullLocalPathOrTyped(const widestring& path);
    // The two halves of an action line: "OK" after the fitted path, or the failure.
    void WriteActionOk(const widestring& action, const widestring& path);
    void WriteActionFailure(const widestring& action, const widestring& path, const widestring& text);
    void RunRemoteReport(const SFTP::ActionReportTexts& texts, const widestring& path, const SFTP::SftpStatus& status);
    void RunLocalReport(const SFTP::ActionReportTexts& texts, const widestring& path, DWORD errorCode);
    // before (default colour), path (colour 2), after (default colour).
    void WriteWithPath(const widestring& before, const widestring& path, const widestring& after);
    // The cursor to W - 3 and "OK" with a line end in colour 1.
    void WriteOk();
    // RecordCommandFailure, then the text as a warning.
    void ReportFailure(const widestring& text);
    // The two lines of a two-path action (rename, symlink, lrename): the first text and path (fitted
    // to W - margin) with a line end, then the second text and path and a blank.
    void WriteTwoPaths(const widestring& first, const widestring& firstPath, int32_t firstMargin,
                       const widestring& second, const widestring& secondPath, int32_t secondMargin);
    // The end of a two-path action: "OK", or a line end, two blanks and the failure text as a warning.
    void WriteOutcome(bool succeeded, const widestring& failureText);
    // rename and symlink: the version check, the two remote paths, their lines, the request and
    // its outcome.
    void RunTwoPathCommand(CmdLine& commandLine, const TwoPathCommand& command);
    // One directory of a local walk: a line end unless it is the first, "listing local directory "
    // with the path, then its entries without "." and ".."; a listing that fails is reported
    // ("Error listing local directory: ", RecordCommandFailure) and gives false.
    bool ListLocalDirectory(const widestring& directory, bool first, std::vector<KvLib::FileEntry>& entries);
    // chown and chgrp; chmod, chown and chgrp once the arguments are read.
    void ChangeOwnership(CmdLine& commandLine, bool group);
    void ChangeAttributes(ListRequest& request, const widestring& mask, SFTP::FileAttributes attributes,
                          RemoteAttributeOperation::Kind kind);
    // The parameter, or raises CmdLine::Err with the missing-argument text.
    static widestring RequiredParam(CmdLine& commandLine, uint32_t index, const char* missingText);
    // RequiredParam resolved and normalised as a remote path.
    widestring RemotePathParam(CmdLine& commandLine, uint32_t index, const char* missingText);

    FileTransferSession* m_session = nullptr;
    KvLib::Event m_readyEvent{true, true};
    widestring m_remoteDir;
    TransferProgressPrinter m_progress;
    BackgroundTransferPrinter m_status;
    uint32_t m_commandNumber = 0;
    ResultCode m_result;
    Console m_console;
    widestring m_versionText;
    std::vector<widestring> m_commands;
    bool m_continueOnError = false;
    bool m_backgroundDefault = false;
    // The default transfer mode: the session's at the start of Run, changed by type.
    TransferMode m_transferMode = Binary;
};

// The command interpreter as the SFTP session's command thread.
class CommandThread : public CommandInterpreter {
public:
    // Fills the slot with a new command thread that has copied what it needs of the parameters.
    static void Create(ThreadRef<SessionCommandThread>& slot, const ProgramParameters& parameters);
};
