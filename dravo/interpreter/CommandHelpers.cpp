// What the commands share: masks in remote paths, local full paths, argument look-ups, the
// action lines and the small pieces of output they are made of.
#include "dravo/console/MessagePrinting.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/InterpreterText.h"
#include "foundation/CmdLine.h"
#include "foundation/KvLibDir.h"
#include "foundation/KvLibFindFiles.h"
#include "foundation/PathText.h"
#include "foundation/SystemErrorText.h"
#include "foundation/TextConversion.h"
#include "sftp/FailureTexts.h"
#include "sftp/SftpConstants.h"
#include "sftp/SupportRoutines.h"

namespace {

// Supplies the shared parts of the commands: turning typed parameters into paths and masks, and
// printing what each action did. Path helpers resolve first and split off a wildcard name second.
// Output follows one pattern: a line with the coloured path is left open, then WriteOk completes
// it, or the failure text goes below it and the failure is recorded for the exit code. The Report
// methods pick a set of texts and pass through RunRemoteReport or RunLocalReport to the common
// action methods.
widestring Fitted(const widestring& path, int32_t width)
{
    return FormatColumns(path, width, u"...");
}

} // namespace

// Returns false only after the failure has been reported, so the caller has nothing to add; a
// missing parameter throws instead. When the last name has wildcards, as in "*.txt", it is
// returned as the mask, but path and parts still contain it.
bool CommandInterpreter::LocalPathParam(CmdLine& commandLine, widestring& path, PathParts& parts, widestring& mask)
{
    const widestring typed = RequiredParam(commandLine, 1, "Missing 'local-path'.");
    DWORD error = 0;
    if (!FullLocalPath(typed, path, error)) {
        ReportFailure(Concat(u"Error converting local path to absolute path: ", SystemErrorTextWide(error)));
        return false;
    }
    parts = SplitPath(path, kLocalSeparator);
    mask = HasWildcards(parts.name) ? parts.name : widestring();
    return true;
}

void CommandInterpreter::SplitRemoteMask(const widestring& path, widestring& directory, widestring& mask)
{
    const widestring resolved = ResolveRemotePath(path);
    PathParts parts = SplitPath(resolved, u'/');
    if (HasWildcards(parts.name)) {
        // A mask directly below the root can leave an empty parent, which has to become "/" to
        // stay an absolute path.
        directory = NormalizeRemotePath(parts.parent.empty() ? widestring(u"/") : parts.parent, false);
        mask = parts.name;
    } else {
        directory = NormalizeRemotePath(resolved, false);
        mask.clear();
    }
}

// Sets errorCode in both cases, to 0 on success, so an older value can't be mistaken for a
// failure.
bool CommandInterpreter::FullLocalPath(const widestring& path, widestring& full, DWORD& errorCode)
{
    KvLib::GetFullPathName<> result(path, full);
    errorCode = result.Failed() ? result.ErrorCode() : 0;
    return result.Succeeded();
}

// For places where a path is wanted in any case: if the conversion fails, the typed text is used
// and the error is dropped.
widestring CommandInterpreter::FullLocalPathOrTyped(const widestring& path)
{
    widestring full;
    DWORD errorCode = 0;
    return FullLocalPath(path, full, errorCode) ? full : path;
}

// Indexes start at 1 for the first parameter after the command. The exception is caught in
// RunCommandLine, so commands need no check of their own.
widestring CommandInterpreter::RequiredParam(CmdLine& commandLine, uint32_t index, const char* missingText)
{
    widestring value;
    if (!commandLine.GetParam(index, value, true))
        throw CmdLine::Err(cpstring(missingText, cpstring::UpToZero, GetACP()));
    return value;
}

widestring CommandInterpreter::RemotePathParam(CmdLine& commandLine, uint32_t index, const char* missingText)
{
    return NormalizeRemotePath(ResolveRemotePath(RequiredParam(commandLine, index, missingText)), false);
}

// The colour map is keyed by the offset at which a colour starts. With "Copying " (8 characters)
// and "a.txt" (5), colour 2 starts at 8 and colour 0 returns at 13. If before is empty, the entry
// at 0 is replaced and the path's colour applies from the start.
void CommandInterpreter::WriteWithPath(const widestring& before, const widestring& path, const widestring& after)
{
    ColourMap colours{{0, 0}};
    colours[static_cast<uint32_t>(before.size())] = 2;
    colours[static_cast<uint32_t>(before.size() + path.size())] = 0;
    m_console.WriteColored(Concat(before, path, after), colours, false);
}

// Expects the action's line to be still open, without a newline; the newline written here ends it.
void CommandInterpreter::WriteOk()
{
    MoveCursorBack(3);
    m_console.WriteColored(u"OK\n", ColourMap{{0, 1}}, false);
}

// For failures that have no open action line to finish. WriteOutcome and WriteActionFailure do the
// same two steps after breaking their line.
void CommandInterpreter::ReportFailure(const widestring& text)
{
    RecordCommandFailure();
    PrintMessage(text, MessageWarning);
}

// Each margin is the number of columns to keep free of the path: at width 80 and margin 20 the
// path is fitted to 60. The second line is left open for WriteOutcome to complete.
void CommandInterpreter::WriteTwoPaths(const widestring& first, const widestring& firstPath, int32_t firstMargin,
                                       const widestring& second, const widestring& secondPath, int32_t secondMargin)
{
    const int32_t width = ConsoleWidth();
    WriteWithPath(first, Fitted(firstPath, width - firstMargin), u"\n");
    WriteWithPath(second, Fitted(secondPath, width - secondMargin), u" ");
}

void CommandInterpreter::WriteOutcome(bool succeeded, const widestring& failureText)
{
    if (succeeded) {
        WriteOk();
        return;
    }
    RecordCommandFailure();
    // Ends the open line and indents the message that follows by two columns.
    m_console.WriteColored(u"\n  ", ColourMap{{0, 0}}, false);
    PrintMessage(failureText, MessageWarning);
}

// Passing first as false puts an empty line between this listing and the one before it. On false
// the error is already reported and the entries should not be used.
bool CommandInterpreter::ListLocalDirectory(const widestring& directory, bool first,
                                            std::vector<KvLib::FileEntry>& entries)
{
    if (!first)
        m_console.WriteColored(u"\n", ColourMap{{0, 0}}, false);
    WriteWithPath(u"listing local directory ", Fitted(directory, ConsoleWidth() - 19), u"\n");
    try {
        KvLib::FindFiles find(JoinPath(directory, u"*", u'/'), entries);
    } catch (const KvLib::DirException& failure) {
        ReportFailure(Concat(u"Error listing local directory: ", SystemErrorTextWide(failure.ErrorCode())));
        return false;
    }
    // Left in, these two would lead a walk through the subdirectories back to the same directory
    // or its parent.
    std::erase_if(entries, [](const KvLib::FileEntry& entry) { return entry.name == u"." || entry.name == u".."; });
    return true;
}

void CommandInterpreter::RunRemoteAction(const widestring& action, const widestring& errorPrefix,
                                         const widestring& path, const SFTP::SftpStatus& status, bool missingIsSuccess)
{
    if (status.Succeeded()) {
        WriteActionOk(action, path);
        return;
    }
    // Neither prints nor records a failure: for such a caller a file that is already gone is no
    // error.
    if (missingIsSuccess && status.code == SFTP::FX_NO_SUCH_FILE)
        return;
    WriteActionFailure(action, path, Concat(errorPrefix, u" ", ServerMessage(ToWideString(status.AnsiText()))));
}

// The counterpart for local calls, where an error code of 0 means success.
void CommandInterpreter::RunLocalAction(const widestring& action, const widestring& errorPrefix,
                                        const widestring& path, DWORD errorCode)
{
    if (errorCode == 0)
        WriteActionOk(action, path);
    else
        WriteActionFailure(action, path, Concat(errorPrefix, u" ", SystemErrorTextWide(errorCode)));
}

void CommandInterpreter::WriteActionOk(const widestring& action, const widestring& path)
{
    // The 5 covers the blanks around the path and three free columns for the "OK" part. At width
    // 80 with a six-letter action the path gets 69 columns: 6 + 1 + 69 + 1 = 77, which leaves 3.
    WriteWithPath(Concat(action, u" "), Fitted(path, ConsoleWidth() - static_cast<int32_t>(action.size()) - 5), u" ");
    WriteOk();
}

void CommandInterpreter::WriteActionFailure(const widestring& action, const widestring& path, const widestring& text)
{
    RecordCommandFailure();
    // The path is written in full here, as no "OK" has to fit behind it.
    WriteWithPath(Concat(action, u" "), path, u"\n ");
    PrintMessage(text, MessageWarning);
}

void CommandInterpreter::ReportRemoteMkdir(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kRemoteMkdirReport, path, status);
}

void CommandInterpreter::ReportRemoteRmdir(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kRemoteRmdirReport, path, status);
}

void CommandInterpreter::ReportRemoteRemove(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kRemoteRemoveReport, path, status);
}

// This and the other attribute reports share one signature, because ChangeAttributes calls them
// through member pointers.
void CommandInterpreter::ReportRemoteChmod(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kRemoteChmodReport, path, status);
}

void CommandInterpreter::ReportRemoteChown(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kRemoteChownReport, path, status);
}

void CommandInterpreter::ReportRemoteChgrp(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kRemoteChgrpReport, path, status);
}

void CommandInterpreter::ReportChownLookupFailure(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kChownLookupFailureReport, path, status);
}

void CommandInterpreter::ReportChgrpLookupFailure(const widestring& path, const SFTP::SftpStatus& status)
{
    RunRemoteReport(SFTP::kChgrpLookupFailureReport, path, status);
}

// Local reports take a system error code in place of an SFTP status.
void CommandInterpreter::ReportLocalMkdir(const widestring& path, DWORD errorCode)
{
    RunLocalReport(SFTP::kLocalMkdirReport, path, errorCode);
}

void CommandInterpreter::ReportLocalRmdir(const widestring& path, DWORD errorCode)
{
    RunLocalReport(SFTP::kLocalRmdirReport, path, errorCode);
}

void CommandInterpreter::ReportLocalRemove(const widestring& path, DWORD errorCode)
{
    RunLocalReport(SFTP::kLocalRemoveReport, path, errorCode);
}

void CommandInterpreter::RunRemoteReport(const SFTP::ActionReportTexts& texts, const widestring& path,
                                         const SFTP::SftpStatus& status)
{
    // With false, a missing file counts as a failure in each of these reports.
    RunRemoteAction(texts.action, texts.errorPrefix, path, status, false);
}

void CommandInterpreter::RunLocalReport(const SFTP::ActionReportTexts& texts, const widestring& path, DWORD errorCode)
{
    RunLocalAction(texts.action, texts.errorPrefix, path, errorCode);
}
