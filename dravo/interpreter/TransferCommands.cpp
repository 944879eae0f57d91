// type, get, put and queue: the default transfer mode, downloads and uploads of single files,
// masks and trees on the foreground or background queues, and the background queues' listing and
// removal. The queue threads run the transfers; these commands only decide what goes where.
#include "dravo/console/FileMask.h"
#include "dravo/console/MessagePrinting.h"
#include "dravo/console/ScopedLock.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/InterpreterText.h"
#include "dravo/startup/UsageTexts.h"
#include "foundation/CmdLine.h"
#include "foundation/KvLibDir.h"
#include "foundation/KvLibFindFiles.h"
#include "foundation/PathText.h"
#include "foundation/SystemErrorText.h"
#include "foundation/UInt64ToString.h"
#include "sftp/FileTransferSession.h"
#include "sftp/SftpConstants.h"
#include "sftp/SupportRoutines.h"

#include <deque>
#include <utility>
#include <vector>

namespace {

// The modes by their type values and switch names, in the order the switches are tested.
struct ModeEntry {
    // Serves twice: as the switch name of get and put, and as the value that the type command
    // takes.
    const char16_t* word;
    TransferMode mode;
    // Below SFTP version 4 such a row is passed over as if it were not in the table, so its word
    // stays unread and CheckUnreferenced deals with it.
    bool needsVersion4;
    const char16_t* firstLine;
    const char16_t* secondLine;
};

const ModeEntry kModes[] = {
    {u"b", Binary, false, u"Using binary (b) as default transfer mode.",
     u"Files will be transferred without conversions."},
    {u"lf", AutoLf, false, u"Using auto detection (lf) as default transfer mode.",
     u"Text files will be uploaded in Unix format with LF as line delimiter."},
    {u"std", AutoStd, true, u"Using auto detection (std) as default transfer mode.",
     u"Text files will be uploaded using the SFTP v4 text file mechanism."},
    {u"t", Text, true, u"Using textual (t) as default transfer mode.",
     u"All files will be transferred using the SFTP v4 text file mechanism."},
};

// At version 3 only b and lf pass; std and t need version 4 or later.
bool ModeAvailable(const ModeEntry& entry, uint32_t version) { return !entry.needsVersion4 || version >= 4; }

// Leaves by exception, so the code after a call may rely on the tested condition. The commands
// call it before they queue anything.
[[noreturn]] void Refuse(const char* text) { throw CmdLine::Err(cpstring(text, cpstring::UpToZero, GetACP())); }

// What the switches of get and put decided.
struct TransferChoice {
    // Holds the final decision, after the default, both switches and the interactive check; the
    // block time and the request count depend on it.
    bool background = false;
    bool recursive = false;
    TransferOptions options;
};

// The switches in the order get tests them (put tests -o before -r), then the unused tokens.
TransferChoice ReadTransferSwitches(CommandInterpreter& interpreter, CmdLine& commandLine, bool overwriteFirst)
{
    TransferChoice choice;
    // The session's default comes first and the switches override it. -fg is tested after -bg, so
    // it wins when both are given.
    choice.background = interpreter.m_backgroundDefault;
    if (commandLine.HasSwitch(u"bg", true))
        choice.background = true;
    if (commandLine.HasSwitch(u"fg", true))
        choice.background = false;
    // Without a prompt everything runs in the foreground, even with -bg. This comes before the
    // tuning values below, so such a transfer also gets the foreground ones.
    if (choice.background && !interpreter.IsInteractive())
        choice.background = false;
    TransferOptions& options = choice.options;
    // Exactly one of the two tests of -o runs; the flag only moves it before or after -r.
    if (overwriteFirst)
        options.m_overwrite = commandLine.HasSwitch(u"o", true);
    options.m_resume = commandLine.HasSwitch(u"r", true);
    if (!overwriteFirst)
        options.m_overwrite = commandLine.HasSwitch(u"o", true);
    choice.recursive = commandLine.HasSwitch(u"s", true);
    options.m_mode = interpreter.m_transferMode;
    bool modeGiven = false;
    for (const ModeEntry& entry : kModes) {
        // Availability is tested first, so HasSwitch never sees a mode the server's version lacks:
        // -t at version 3 stays unread and is left to CheckUnreferenced.
        if (!ModeAvailable(entry, interpreter.SftpVersion()) || !commandLine.HasSwitch(entry.word, true))
            continue;
        // The loop goes on after a hit in order to find a second one: with -b -lf the first row
        // sets modeGiven and the second is refused.
        if (modeGiven)
            Refuse("More than one transfer mode parameter supplied.");
        modeGiven = true;
        options.m_mode = entry.mode;
    }
    // Has to follow every HasSwitch call, and the callers must have read their paths by now,
    // because whatever is still unread counts as an unknown argument.
    commandLine.CheckUnreferenced(false);
    // A background transfer gets a shorter target block time and one extra request fewer than a
    // foreground one.
    options.m_targetBlockMs = choice.background ? 300 : 500;
    options.m_extraRequests = choice.background ? 2 : 3;
    return choice;
}

// One transfer with the switches' options; each has an abort event of its own.
TransferSettings MakeSettings(const TransferChoice& choice, uint32_t direction, const widestring& local,
                              const widestring& remote)
{
    TransferSettings settings;
    settings.m_mode = choice.options.m_mode;
    settings.m_resume = choice.options.m_resume;
    settings.m_overwrite = choice.options.m_overwrite;
    settings.m_targetBlockMs = choice.options.m_targetBlockMs;
    settings.m_extraRequests = choice.options.m_extraRequests;
    // 0 is a download and 1 an upload, as CommandGet and CommandPut pass it.
    settings.m_direction = direction;
    settings.m_localPath = local;
    settings.m_remotePath = remote;
    return settings;
}

// Under the foreground queue's lock: a busy queue makes the loop wait before the next prompt.
void AwaitForeground(CommandInterpreter& interpreter, TransferQueue& queue)
{
    // The lock joins the test and the reset. Without it the queue could become idle between the
    // two, and the event would be reset with no transfer left to end the wait.
    ScopedLock lock(queue);
    if (!queue.IsIdle())
        interpreter.ResetForegroundEvent();
}

void HintWhenForeground(CommandInterpreter& interpreter, bool background)
{
    if (!background && interpreter.IsInteractive())
        PrintForegroundHint();
}

bool IsDirectory(const widestring& localPath)
{
    // A path whose attributes can't be read counts as no directory. For get a missing local target
    // is thus the name of the new file, and put queues a missing source as a single file.
    DWORD attributes = 0;
    return KvLib::GetFileAttributes<>(localPath, attributes).Succeeded() && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A directory entry that is a symbolic link (to a directory or not).
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

} // namespace

void CommandInterpreter::CommandType(CmdLine& commandLine)
{
    TransferMode mode = m_transferMode;
    widestring value;
    // Only looks at the parameter, without marking it as read. It is read for good once it has
    // matched an available mode, so a wrong word is still there for CheckUnreferenced to refuse.
    if (commandLine.GetParam(1, value, false)) {
        for (const ModeEntry& entry : kModes) {
            if (value == entry.word && ModeAvailable(entry, SftpVersion())) {
                commandLine.GetParam(1, value, true);
                mode = entry.mode;
            }
        }
    }
    // Comes before the assignment, so a refused command leaves the default mode as it was.
    commandLine.CheckUnreferenced(false);
    m_transferMode = mode;
    // Runs without a parameter too: a bare type prints the mode in force.
    for (const ModeEntry& entry : kModes)
        if (entry.mode == mode)
            m_console.WriteColored(Concat(widestring(entry.firstLine), u"\n", entry.secondLine, u"\n"),
                                   ColourMap{{0, 0}}, false);
}

// Resolves both paths and the switches first, then takes one of two ways. A single file goes
// straight to QueueDownload; a directory or a mask is listed on the server, and RemoteGetOperation
// receives the listing together with the same options.
void CommandInterpreter::CommandGet(CmdLine& commandLine)
{
    widestring remotePath;
    widestring mask;
    SplitRemoteMask(RequiredParam(commandLine, 1, "Missing 'remote-path'."), remotePath, mask);
    widestring local;
    widestring typedLocal;
    if (commandLine.GetParam(2, typedLocal, true)) {
        DWORD error = 0;
        if (!FullLocalPath(typedLocal, local, error)) {
            ReportFailure(Concat(u"Error converting local path to absolute path: ", SystemErrorTextWide(error)));
            return;
        }
    } else if (KvLib::GetCurrentDirectory<KvLib::FileStatusBase> current(local); current.Failed()) {
        ReportFailure(Concat(u"Error getting local working directory: ", SystemErrorTextWide(current.ErrorCode())));
        return;
    }
    // Both path parameters are read by now, as the check for unread arguments requires; a refusal
    // leaves before anything is queued.
    const TransferChoice choice = ReadTransferSwitches(*this, commandLine, false);

    ListRequest request;
    request.m_directory = remotePath;
    request.m_recursive = choice.recursive;
    request.m_skipDirectories = true;
    request.m_extraRequests = 2;
    const widestring remoteName = SplitPath(remotePath, u'/').name;
    SFTP::FileAttributes attributes;
    // The server is asked only when there is no mask. A directory is fetched under its own name:
    // /srv/docs goes to docs below the local path. A failed Stat falls through to the single file,
    // so a missing path shows its error in the transfer.
    if (mask.empty() && m_session->Stat(remotePath, 0, attributes, INFINITE).Succeeded() &&
        attributes.type == SFTP::TYPE_DIRECTORY) {
        local = JoinPath(local, remoteName, kLocalSeparator);
    } else if (mask.empty()) {
        // An existing local directory receives the file under its remote name: /srv/a.txt into
        // /tmp becomes /tmp/a.txt. Otherwise the local path itself names the new file.
        if (IsDirectory(local))
            local = JoinPath(local, remoteName, kLocalSeparator);
        HintWhenForeground(*this, choice.background);
        QueueDownload(MakeSettings(choice, 0, local, remotePath), choice.background);
        AwaitForeground(*this, ForegroundDownloadQueue());
        return;
    }
    TransferCommandParameters parameters;
    parameters.interpreter = this;
    parameters.background = choice.background;
    parameters.mask = mask;
    parameters.localTarget = local;
    parameters.resume = choice.options.m_resume;
    parameters.overwrite = choice.options.m_overwrite;
    parameters.mode = choice.options.m_mode;
    parameters.extraRequests = choice.options.m_extraRequests;
    parameters.targetBlockMs = choice.options.m_targetBlockMs;
    RemoteGetOperation download(parameters);
    m_session->List(request, download);
    // Checked once List has returned. If the foreground queue is idle, as when the transfers went
    // to the background queue, the prompt comes back at once.
    AwaitForeground(*this, ForegroundDownloadQueue());
}

// Collects all pairs of local and remote paths first and queues them in one loop at the end, so a
// single file, a directory and a mask share the same last step.
void CommandInterpreter::CommandPut(CmdLine& commandLine)
{
    widestring localPath, mask;
    PathParts parts;
    if (!LocalPathParam(commandLine, localPath, parts, mask))
        return;
    widestring typedRemote;
    // The result is not needed: without a second parameter typedRemote stays empty and is resolved
    // like that.
    commandLine.GetParam(2, typedRemote, true);
    widestring remote = NormalizeRemotePath(ResolveRemotePath(typedRemote), false);
    const TransferChoice choice = ReadTransferSwitches(*this, commandLine, true);

    std::vector<std::pair<widestring, widestring>> files; // (local, remote)
    if (mask.empty() && !IsDirectory(localPath)) {
        SFTP::FileAttributes attributes;
        // An existing remote directory receives the file under its local name: a.txt to /srv
        // becomes /srv/a.txt. If Stat fails, the remote path is taken as the name of the new file.
        if (m_session->Stat(remote, 0, attributes, INFINITE).Succeeded() && attributes.type == SFTP::TYPE_DIRECTORY)
            remote = JoinPath(remote, parts.name, u'/');
        files.emplace_back(localPath, remote);
        HintWhenForeground(*this, choice.background);
    } else {
        // Without a mask the walk starts in the directory itself, whose name is added to the
        // remote path: docs to /srv fills /srv/docs. With a mask it starts in the parent and the
        // files land directly in /srv. An empty parent stands for the root.
        const widestring start = mask.empty() ? localPath : (parts.parent.empty() ? widestring(u"/") : parts.parent);
        const widestring remoteBase = mask.empty() ? JoinPath(remote, parts.name, u'/') : remote;
        const FileMask fileMask(mask);
        const int32_t width = ConsoleWidth();
        // The queue makes the walk breadth first. Its paths are relative, so that one entry can be
        // joined to both the local start and the remote base; the empty one is the start
        // directory.
        std::deque<widestring> walk{widestring()}; // relative to start
        for (bool first = true; !walk.empty(); first = false) {
            const widestring relative = walk.front();
            walk.pop_front();
            const widestring directory = JoinPath(start, relative, kLocalSeparator);
            const widestring remoteDir = JoinPath(remoteBase, relative, u'/');
            std::vector<KvLib::FileEntry> entries;
            // A directory that can't be listed is left out and the walk goes on. The flag is true
            // for the start directory alone.
            if (!ListLocalDirectory(directory, first, entries))
                continue;
            for (const KvLib::FileEntry& entry : entries) {
                if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
                    // A link to a directory may lead out of the tree: it is never entered.
                    if (choice.recursive && !IsLink(entry.attributes))
                        walk.push_back(JoinPath(relative, entry.name, kLocalSeparator));
                    continue;
                }
                if (!mask.empty() && fileMask.Match(entry.name, false).empty())
                    continue;
                const widestring file = JoinPath(directory, entry.name, kLocalSeparator);
                files.emplace_back(file, JoinPath(remoteDir, entry.name, u'/'));
                // The label takes 13 columns, so on a console 80 wide the path gets 66 and the
                // line ends at column 79.
                WriteWithPath(u"queuing file ", FormatColumns(file, width - 14, u"..."), u"\n");
            }
        }
        // When nothing matched, neither the blank line nor the hint appears, and the loop below
        // queues nothing.
        if (!files.empty()) {
            m_console.WriteColored(u"\n", ColourMap{{0, 0}}, false);
            HintWhenForeground(*this, choice.background);
        }
    }

    for (const auto& [local, remotePath] : files) {
        // Settings are made anew for each file, because transfers must not share an abort event.
        const TransferSettings settings = MakeSettings(choice, 1, local, remotePath);
        if (choice.background)
            BackgroundUploadQueue().Add(settings, &GetBackgroundPrinter());
        else
            ForegroundUploadQueue().Add(settings, &m_progress);
    }
    AwaitForeground(*this, ForegroundUploadQueue());
}

// The upload counterpart is the last loop of CommandPut; both pair the foreground queue with
// m_progress and the background queue with the background printer.
void CommandInterpreter::QueueDownload(const TransferSettings& settings, bool background)
{
    if (background)
        BackgroundDownloadQueue().Add(settings, &GetBackgroundPrinter());
    else
        ForegroundDownloadQueue().Add(settings, &m_progress);
}
