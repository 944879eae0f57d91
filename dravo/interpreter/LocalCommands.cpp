// The commands on local directories and files: lcd, lpwd, lmkdir, lrmdir, lrename, lrm.
#include "dravo/console/FileMask.h"
#include "dravo/console/MessagePrinting.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/InterpreterText.h"
#include "foundation/CmdLine.h"
#include "foundation/KvLibDir.h"
#include "foundation/PathText.h"
#include "foundation/SystemErrorText.h"
#include "sftp/SupportRoutines.h"

#include <deque>
#include <vector>

namespace {

// Gives 0 for success, the form in which ReportLocalMkdir and ReportLocalRmdir take their outcome.
template <class Result>
DWORD ErrorOf(const Result& result)
{
    return result.Failed() ? result.ErrorCode() : 0;
}

// A symbolic link (to a directory or not) is removed as itself and never entered.
bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// False for a link to a directory, which keeps the walk of lrm from leaving the tree through a
// link or going round in a loop.
bool IsPlainDirectory(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsLink(attributes);
}

} // namespace

void CommandInterpreter::CommandLcd(CmdLine& commandLine)
{
    const widestring path = RequiredParam(commandLine, 1, "Missing 'local-path'.");
    commandLine.CheckUnreferenced(false);
    try {
        // This form signals failure by DirException, while the read below leaves its outcome in
        // the object to be asked for.
        KvLib::SetCurrentDirectory<> change(path);
    } catch (const KvLib::DirException& error) {
        ReportFailure(Concat(u"Error changing local directory: ", SystemErrorTextWide(error.ErrorCode())));
        return;
    }
    // The directory is read back instead of echoing the argument, so "lcd .." shows where it led.
    // If only this read fails, nothing is printed and no failure is recorded, because the change
    // itself has succeeded.
    widestring current;
    if (KvLib::GetCurrentDirectory<KvLib::FileStatusBase>(current).Succeeded())
        WriteWithPath(u"Local working directory: ", current, u"\n");
}

void CommandInterpreter::CommandLpwd(CmdLine& commandLine)
{
    commandLine.CheckUnreferenced(false);
    widestring current;
    try {
        KvLib::GetCurrentDirectory<> read(current);
    } catch (const KvLib::DirException& error) {
        // ReportFailure is not used because a line end and a blank go before the warning, so the
        // failure has to be recorded separately.
        RecordCommandFailure();
        m_console.WriteColored(u"\n ", ColourMap{{0, 0}}, false);
        PrintMessage(Concat(u"Error getting local directory: ", SystemErrorTextWide(error.ErrorCode())),
                     MessageWarning);
        return;
    }
    WriteWithPath(u"Local working directory: ", current, u"\n");
}

void CommandInterpreter::CommandLmkdir(CmdLine& commandLine)
{
    // A path that cannot be made full is still tried as typed, and the error of the directory call
    // is then what gets reported.
    const widestring path = FullLocalPathOrTyped(RequiredParam(commandLine, 1, "Missing 'local-path'."));
    commandLine.CheckUnreferenced(false);
    ReportLocalMkdir(path, ErrorOf(KvLib::CreateDirectory<>(path)));
}

void CommandInterpreter::CommandLrmdir(CmdLine& commandLine)
{
    const widestring path = FullLocalPathOrTyped(RequiredParam(commandLine, 1, "Missing 'local-path'."));
    commandLine.CheckUnreferenced(false);
    ReportLocalRmdir(path, ErrorOf(KvLib::RemoveDirectory<>(path)));
}

void CommandInterpreter::CommandLrename(CmdLine& commandLine)
{
    const widestring oldPath = FullLocalPathOrTyped(RequiredParam(commandLine, 1, "Missing 'local-old-path'."));
    // Both paths are read before any output or move, so a missing second argument leaves the file
    // alone and no half-written line behind.
    const widestring newPath = FullLocalPathOrTyped(RequiredParam(commandLine, 2, "Missing 'local-new-path'."));
    commandLine.CheckUnreferenced(false);
    // The margins are columns held back from the console width W. The first text is 20 characters
    // long, plus one. On the second line with W = 80, " to " takes 4 columns, the path at most 72
    // and the blank 1, which ends at column 77 = W - 3, where "OK" goes.
    WriteTwoPaths(u"renaming local path ", oldPath, 21, u" to ", newPath, 8);
    const DWORD error = KvLib::MoveFileResult(oldPath, newPath).ErrorCode();
    WriteOutcome(error == 0, Concat(u"Renaming local file failed: ", SystemErrorTextWide(error)));
}

// Removes one file, the matches of a mask or, with -s, whole trees. Files go while the walk runs;
// directories are only collected and go at the end, when their contents have been dealt with.
void CommandInterpreter::CommandLrm(CmdLine& commandLine)
{
    widestring path, mask;
    PathParts parts;
    if (!LocalPathParam(commandLine, path, parts, mask))
        return;
    const bool recursive = commandLine.HasSwitch(u"s", true);
    commandLine.CheckUnreferenced(false);

    const auto removeFile = [this](const widestring& file) {
        ReportLocalRemove(file, KvLib::DeleteFileResult(file).ErrorCode());
    };
    std::deque<widestring> walk;
    std::vector<widestring> directories; // to remove, the last entered first
    if (mask.empty()) {
        DWORD attributes = 0;
        const bool known = KvLib::GetFileAttributes<>(path, attributes).Succeeded();
        // Only a real directory with -s is walked. Everything else goes to the file removal,
        // including a directory without -s and a path whose attributes cannot be read, so that the
        // error of that call reaches the user.
        if (!(known && IsPlainDirectory(attributes) && recursive)) {
            removeFile(path);
            return;
        }
        walk.push_back(path);
        directories.push_back(path);
    } else {
        // An empty parent stands for the root, which has to be listed as "/".
        walk.push_back(parts.parent.empty() ? widestring(u"/") : parts.parent);
    }

    const FileMask fileMask(mask);
    // The mask is tested against the bare name, not the path; without a mask every entry matches.
    const auto matches = [&](const widestring& name) { return mask.empty() || !fileMask.Match(name, false).empty(); };
    // The walk is breadth first: directories are taken from the front and their subdirectories
    // appended at the back, so a parent is collected before its children.
    for (bool first = true; !walk.empty(); first = false) {
        const widestring directory = walk.front();
        walk.pop_front();
        std::vector<KvLib::FileEntry> entries;
        // The failure has been reported already. The directory stays in the removal list if it was
        // put there, so its removal is still tried.
        if (!ListLocalDirectory(directory, first, entries))
            continue;
        for (const KvLib::FileEntry& entry : entries) {
            const widestring entryPath = JoinPath(directory, entry.name, kLocalSeparator);
            if (IsPlainDirectory(entry.attributes)) {
                if (recursive) {
                    // With -s every real subdirectory is entered, whether its name matches or not.
                    // For "*.tmp" a directory "old" is searched and its "a.tmp" removed, but "old"
                    // itself stays.
                    walk.push_back(entryPath);
                    if (matches(entry.name))
                        directories.push_back(entryPath);
                }
            } else if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || recursive) {
                // A file, or (with -s) a link to a directory, which goes as itself.
                if (matches(entry.name))
                    removeFile(entryPath);
            }
        }
    }
    if (directories.empty())
        return;
    m_console.WriteColored(u"\n", ColourMap{{0, 0}}, false);
    // Going backwards removes children before parents, as a directory must be empty to be removed:
    // /a, /a/b, /a/b/c were collected in that order, and /a/b/c goes first.
    for (auto it = directories.rbegin(); it != directories.rend(); ++it)
        ReportLocalRmdir(*it, ErrorOf(KvLib::RemoveDirectory<>(*it)));
}
