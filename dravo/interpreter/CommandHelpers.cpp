// What the commands share: masks in remote paths, local full paths, argument look-ups, the
// action lines and the small pieces of output they are made of.
#include "dravo/console/MessagePrinting.h"
#include "dravo/console/PathHelpers.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/InterpreterText.h"
#include "foundation/CmdLine.h"
#include "foundation/KvLibDir.h"
#include "foundation/KvLibFindFiles.h"
#include "foundation/SystemErrorText.h"
#include "sftp/SftpConstants.h"
#include "sftp/SupportRoutines.h"

namespace {

widestring Fitted(const widestring& path, int32_t width)
{
    return FormatColumns(path, width, u"...");
}

} // namespace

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
        directory = NormalizeRemotePath(parts.parent.empty() ? widestring(u"/") : parts.parent, false);
        mask = parts.name;
    } else {
        directory = NormalizeRemotePath(resolved, false);
        mask.clear();
    }
}

bool CommandInterpreter::FullLocalPath(const widestring& path, widestring& full, DWORD& errorCode)
{
    KvLib::GetFullPathName<> result(path, full);
    errorCode = result.Failed() ? result.ErrorCode() : 0;
    return result.Succeeded();
}

widestring CommandInterpreter::FullLocalPathOrTyped(const widestring& path)
{
    widestring full;
    DWORD errorCode = 0;
    return FullLocalPath(path, full, errorCode) ? full : path;
}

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

void CommandInterpreter::WriteWithPath(const widestring& before, const widestring& path, const widestring& after)
{
    ColourMap colours{{0, 0}};
    colours[static_cast<uint32_t>(before.size())] = 2;
    colours[static_cast<uint32_t>(before.size() + path.size())] = 0;
    m_console.WriteColored(Concat(before, path, after), colours, false);
}

void CommandInterpreter::WriteOk()
{
    MoveCursorBack(3);
    m_console.WriteColored(u"OK\n", ColourMap{{0, 1}}, false);
}

void CommandInterpreter::ReportFailure(const widestring& text)
{
    RecordCommandFailure();
    PrintMessage(text, MessageWarning);
}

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
    m_console.WriteColored(u"\n  ", ColourMap{{0, 0}}, false);
    PrintMessage(failureText, MessageWarning);
}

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
    std::erase_if(entries, [](const KvLib::FileEntry& entry) { return entry.name == u"." || entry.name == u".."; });
    return true;
}

void CommandInterpreter::RunRemoteAction(const widestring& action, const widestring& errorPrefix,
                                         const widestring& path, const SFTP::SftpStatus& status, bool missingIsSuccess)
{
    const widestring fitted = Fitted(path, ConsoleWidth() - static_cast<int32_t>(action.size()) - 5);
    if (status.Succeeded()) {
        WriteWithPath(Concat(action, u" "), fitted, u" ");
        WriteOk();
        return;
    }
    if (missingIsSuccess && status.code == SFTP::FX_NO_SUCH_FILE)
        return;
    RecordCommandFailure();
    WriteWithPath(Concat(action, u" "), fitted, u"\n ");
    const widestring reason = status.message.empty() ? SFTP::SftpStatus::CodeTextWide(status.code) : status.message;
    PrintMessage(Concat(errorPrefix, u" ", ServerMessage(reason)), MessageWarning);
}

void CommandInterpreter::RunLocalAction(const widestring& action, const widestring& errorPrefix,
                                        const widestring& path, DWORD errorCode)
{
    const widestring fitted = Fitted(path, ConsoleWidth() - static_cast<int32_t>(action.size()) - 5);
    if (errorCode == 0) {
        WriteWithPath(Concat(action, u" "), fitted, u" ");
        WriteOk();
        return;
    }
    RecordCommandFailure();
    WriteWithPath(Concat(action, u" "), fitted, u"\n ");
    PrintMessage(Concat(errorPrefix, u" ", SystemErrorTextWide(errorCode)), MessageWarning);
}
