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
    // For symlink on version 2, which needs 3, the text is "'symlink' is not supported in SFTP
    // version 2 or earlier."
    text = Concat(u"'", word, u"' is not supported in SFTP version ", versions, u".");
    return true;
}

} // namespace

// The current directory changes only after the server has both made the path absolute and opened
// it as a directory; on a failure of either the old one stays. REALPATH alone is not enough, since
// a server may answer it for a file or a path that does not exist.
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
    // The handle only served to prove that the directory opens. The outcome of closing it is
    // ignored, as the change has already been made.
    RemoteRequests::Close(*m_session, handle);
    CommandPwd(commandLine);
}

void CommandInterpreter::CommandPwd(CmdLine& commandLine)
{
    commandLine.CheckUnreferenced(false);
    WriteWithPath(u"Remote working directory: ", m_remoteDir, u"\n");
}

// Recursion is a flag of the request here, not a loop as in lrm: the session does the listing and
// the operation object receives it, with this interpreter as its host for output.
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
    // The request is an argument of the report, so it has finished before the action line is
    // written.
    ReportRemoteMkdir(path, RemoteRequests::MakeDir(*m_session, path));
}

void CommandInterpreter::CommandRmdir(CmdLine& commandLine)
{
    const widestring path = RemotePathParam(commandLine, 1, "Missing 'remote-path'.");
    commandLine.CheckUnreferenced(false);
    ReportRemoteRmdir(path, RemoteRequests::RemoveDir(*m_session, path));
}

// Takes one of three ways: a mask leaves the removal to a listing operation, a directory with -s
// is emptied and then removed, and any other path gets a single remove request.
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
    // Without a mask, SplitRemoteMask leaves the whole path in the directory member.
    const widestring path = request.m_directory;
    SFTP::FileAttributes attributes;
    // LSTAT does not follow links, so a link to a directory is not taken for a directory and its
    // target's contents are left alone. If LSTAT fails, the remove request below is still made and
    // its status is what the user sees.
    const SFTP::SftpStatus stat = m_session->Lstat(path, 0, attributes, INFINITE);
    if (stat.Succeeded() && attributes.type == SFTP::TYPE_DIRECTORY && request.m_recursive) {
        RemoteRemoveOperation remove(widestring(), *this);
        m_session->List(request, remove);
        // The top directory needs its own request after the listing has dealt with its contents.
        // It is made even if entries could not be removed, and the server's answer is reported.
        ReportRemoteRmdir(path, RemoteRequests::RemoveDir(*m_session, path));
        return;
    }
    // A directory without -s also ends here, and the server's answer is reported as it comes.
    ReportRemoteRemove(path, RemoteRequests::Remove(*m_session, path));
}

// A command on two remote paths: the version it needs, its two parameters, the two lines it shows
// and the request it makes. The lines show, and the request takes, the paths in one order: the
// parameters' own, or the second parameter first.
struct TwoPathCommand {
    uint32_t neededVersion;
    const char16_t* refusedVersions; // the versions the refusal names
    // The two missing-argument texts follow the order of the parameters as typed, while the texts
    // and margins below follow the order shown.
    const char* firstMissing;
    const char* secondMissing;
    bool secondParameterFirst;
    const char16_t* firstText;
    // Columns held back from the console width when the path is fitted: 22 for rename is the 21
    // characters of its text plus one.
    int32_t firstMargin;
    const char16_t* secondText;
    int32_t secondMargin;
    // Called with the paths in the order shown, not necessarily the order typed.
    SFTP::SftpStatus (SFTP::DravoManager2::*request)(const widestring&, const widestring&, DWORD);
    const char16_t* failurePrefix;
};

// The version is checked first, so an unsupported command is refused even when its arguments are
// missing. All parameters are read before the first output.
void CommandInterpreter::RunTwoPathCommand(CmdLine& commandLine, const TwoPathCommand& command)
{
    widestring unsupported;
    if (Unsupported(commandLine, SftpVersion(), command.neededVersion, command.refusedVersions, unsupported)) {
        ReportFailure(unsupported);
        return;
    }
    // Both paths are resolved against the current remote directory and normalised, so a relative
    // symlink target is not sent as typed.
    const widestring first = RemotePathParam(commandLine, 1, command.firstMissing);
    const widestring second = RemotePathParam(commandLine, 2, command.secondMissing);
    commandLine.CheckUnreferenced(false);
    // With the second parameter first, "symlink /data/v2 /data/current" shows "creating symbolic
    // link /data/current for /data/v2" and passes /data/current as the first argument of the
    // request.
    const widestring& shownFirst = command.secondParameterFirst ? second : first;
    const widestring& shownSecond = command.secondParameterFirst ? first : second;
    WriteTwoPaths(command.firstText, shownFirst, command.firstMargin, command.secondText, shownSecond,
                  command.secondMargin);
    // The lines are already on the screen while this waits, without a time limit, for the server.
    const SFTP::SftpStatus status = (m_session->*command.request)(shownFirst, shownSecond, INFINITE);
    WriteOutcome(status.Succeeded(), Concat(command.failurePrefix, ServerMessage(status.Text())));
}

void CommandInterpreter::CommandRename(CmdLine& commandLine)
{
    // Rename needs version 2, so version 1 is the only one the refusal has to name.
    static constexpr TwoPathCommand kRename{
        2, u"1", "Missing 'remote-old-path'.", "Missing 'remote-new-path'.", false, u"renaming remote path ", 22,
        u" to ", 8, &SFTP::DravoManager2::Rename, u"Renaming remote file failed: "};
    RunTwoPathCommand(commandLine, kRename);
}

void CommandInterpreter::CommandSymlink(CmdLine& commandLine)
{
    // symlink TARGET LINK shows and creates the link first.
    static constexpr TwoPathCommand kSymlink{
        3, u"2 or earlier", "Missing 'remote-target-path'.", "Missing 'remote-link-path'.", true,
        u"creating symbolic link ", 24, u" for ", 6, &SFTP::DravoManager2::Symlink, u"Error creating symbolic link: "};
    RunTwoPathCommand(commandLine, kSymlink);
}
