// The commands on remote directories and files: cd, pwd, ls, mkdir, rmdir, rm, rename, symlink.
#include "dravo/console/MessagePrinting.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/InterpreterText.h"
#include "dravo/interpreter/RemoteRequests.h"
#include "foundation/CmdLine.h"
#include "sftp/FileTransferSession.h"
#include "sftp/SftpConstants.h"

namespace {

// "'word' is not supported in SFTP version ...", or nothing when the version is high enough.
bool Unsupported(CmdLine& commandLine, uint32_t version, uint32_t needed, const char16_t* versions, widestring& text)
{
    if (version >= needed)
        return false;
    widestring word;
    commandLine.GetCommand(word, true);
    text = Concat(u"'", word, u"' is not supported in SFTP version ", versions, u".");
    return true;
}

} // namespace

void CommandInterpreter::CommandCd(CmdLine& commandLine)
{
    widestring path;
    commandLine.GetParam(1, path, true);
    commandLine.CheckUnreferenced(false);
    widestring canonical;
    const SFTP::SftpStatus real = m_session->RealPath(ResolveRemotePath(path), canonical, INFINITE);
    if (real.Failed()) {
        ReportFailure(Concat(u"Error converting remote path to absolute path: ", ServerMessage(real.Text())));
        return;
    }
    std::string handle;
    const SFTP::SftpStatus opened = m_session->OpenDir(canonical, handle, INFINITE);
    if (opened.Failed()) {
        ReportFailure(Concat(u"Error opening remote directory: ", ServerMessage(opened.Text())));
        return;
    }
    SetRemoteDirectory(canonical);
    RemoteRequests::Close(*m_session, handle);
    CommandPwd(commandLine);
}

void CommandInterpreter::CommandPwd(CmdLine& commandLine)
{
    commandLine.CheckUnreferenced(false);
    WriteWithPath(u"Remote working directory: ", m_remoteDir, u"\n");
}

void CommandInterpreter::CommandLs(CmdLine& commandLine)
{
    widestring path;
    commandLine.GetParam(1, path, true);
    ListRequest request;
    widestring mask;
    SplitRemoteMask(path, request.m_directory, mask);
    request.m_recursive = commandLine.HasSwitch(u"s", true);
    commandLine.CheckUnreferenced(false);
    RemoteListOperation printer(mask, *this);
    m_session->List(request, printer);
}

void CommandInterpreter::CommandMkdir(CmdLine& commandLine)
{
    const widestring path = RemotePathParam(commandLine, 1, "Missing 'remote-path'.");
    commandLine.CheckUnreferenced(false);
    ReportRemoteMkdir(path, RemoteRequests::MakeDir(*m_session, path));
}

void CommandInterpreter::CommandRmdir(CmdLine& commandLine)
{
    const widestring path = RemotePathParam(commandLine, 1, "Missing 'remote-path'.");
    commandLine.CheckUnreferenced(false);
    ReportRemoteRmdir(path, RemoteRequests::RemoveDir(*m_session, path));
}

void CommandInterpreter::CommandRm(CmdLine& commandLine)
{
    const widestring typed = RequiredParam(commandLine, 1, "Missing 'remote-path'.");
    ListRequest request;
    widestring mask;
    SplitRemoteMask(typed, request.m_directory, mask);
    request.m_recursive = commandLine.HasSwitch(u"s", true);
    commandLine.CheckUnreferenced(false);
    if (!mask.empty()) {
        RemoteRemoveOperation remove(mask, *this);
        m_session->List(request, remove);
        return;
    }
    const widestring path = request.m_directory;
    SFTP::FileAttributes attributes;
    const SFTP::SftpStatus stat = m_session->Lstat(path, 0, attributes, INFINITE);
    if (stat.Succeeded() && attributes.type == SFTP::TYPE_DIRECTORY && request.m_recursive) {
        RemoteRemoveOperation remove(widestring(), *this);
        m_session->List(request, remove);
        ReportRemoteRmdir(path, RemoteRequests::RemoveDir(*m_session, path));
        return;
    }
    ReportRemoteRemove(path, RemoteRequests::Remove(*m_session, path));
}

void CommandInterpreter::CommandRename(CmdLine& commandLine)
{
    widestring unsupported;
    if (Unsupported(commandLine, SftpVersion(), 2, u"1", unsupported)) {
        ReportFailure(unsupported);
        return;
    }
    const widestring oldPath = RemotePathParam(commandLine, 1, "Missing 'remote-old-path'.");
    const widestring newPath = RemotePathParam(commandLine, 2, "Missing 'remote-new-path'.");
    commandLine.CheckUnreferenced(false);
    WriteTwoPaths(u"renaming remote path ", oldPath, 22, u" to ", newPath, 8);
    const SFTP::SftpStatus status = m_session->Rename(oldPath, newPath, INFINITE);
    WriteOutcome(status.Succeeded(), Concat(u"Renaming remote file failed: ", ServerMessage(status.Text())));
}

void CommandInterpreter::CommandSymlink(CmdLine& commandLine)
{
    widestring unsupported;
    if (Unsupported(commandLine, SftpVersion(), 3, u"2 or earlier", unsupported)) {
        ReportFailure(unsupported);
        return;
    }
    const widestring target = RemotePathParam(commandLine, 1, "Missing 'remote-target-path'.");
    const widestring link = RemotePathParam(commandLine, 2, "Missing 'remote-link-path'.");
    commandLine.CheckUnreferenced(false);
    WriteTwoPaths(u"creating symbolic link ", link, 24, u" for ", target, 6);
    const SFTP::SftpStatus status = m_session->Symlink(link, target, INFINITE);
    WriteOutcome(status.Succeeded(), Concat(u"Error creating symbolic link: ", ServerMessage(status.Text())));
}
