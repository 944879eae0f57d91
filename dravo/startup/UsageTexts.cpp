// The usage texts of the help command, by subject and SFTP version, the command overview and the
// foreground hint: fixed texts, each line ended by a line feed.
#include "dravo/startup/UsageTexts.h"

#include "dravo/console/Console.h"

#include "foundation/CriticalSection.h"

#include <initializer_list>
#include <map>

namespace {

// The SFTP versions a usage text applies to. Below4 covers 0 to 3 and From4 covers 4 and up, so
// the two halves neither overlap nor leave a gap: a subject that has one entry of each kind gets
// exactly one text for every version.
enum class Versions { Any, Below4, From4 };

// One row of the help table: the words that select a text, the protocol versions it is valid for,
// and the text itself. It holds only pointers to literals, so no string object is built for a row
// until UsageText first returns its text.
struct UsageEntry {
    // An initializer_list does not own its elements. The arrays behind these lists live as long as
    // the table only because the rows are initialised in place, at namespace scope. A row filled
    // in by a function and returned from it would be left pointing at a dead array.
    std::initializer_list<const char16_t*> subjects;
    // Checked before the subjects. A command listed for one half of the versions only would show
    // the command overview to sessions of the other half, so Below4 and From4 rows have to come in
    // pairs.
    Versions versions;
    // Also serves as the key under which UsageText keeps the string it builds, so it has to point
    // to storage that lasts until exit, as a literal does.
    const char16_t* text;
};

// Searched from top to bottom, and the first row that fits both version and subject wins, so a
// word repeated in a later row for the same versions would never be reached. Synonyms share a row:
// ls and dir show the same text. A synonym is spelled out in three places, the subject list, the
// SYNONYM line of the text and the command overview below, and a new one has to be added to each.
// A command whose syntax depends on the protocol, such as type or get, has two rows, and their
// notes refer to each other's versions.
const UsageEntry Entries[] = {
    {{u"cd"}, Versions::Any,
     u"USAGE: cd [remote-path]\n"
     u"DESCRIPTION: Change remote directory to 'remote-path' or home directory.\n"},
    {{u"lcd"}, Versions::Any,
     u"USAGE: lcd local-path\n"
     u"DESCRIPTION: Change local directory to 'local-path'.\n"},
    {{u"pwd"}, Versions::Any,
     u"USAGE: pwd\n"
     u"DESCRIPTION: Display remote working directory.\n"},
    {{u"lpwd"}, Versions::Any,
     u"USAGE: lpwd\n"
     u"DESCRIPTION: Display local working directory.\n"},
    {{u"ls", u"dir"}, Versions::Any,
     u"USAGE: ls [remote-path] [-s]\n"
     u"DESCRIPTION: Display remote directory listing.\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"
     u"SYNONYM: dir\n"},
    {{u"lls", u"ldir"}, Versions::Any,
     u"USAGE: lls [local-path]\n"
     u"DESCRIPTION: Display local directory listing.\n"
     u"SYNONYM: ldir\n"},
    {{u"mkdir", u"md"}, Versions::Any,
     u"USAGE: mkdir remote-path\n"
     u"DESCRIPTION: Create remote directory.\n"
     u"SYNONYM: md\n"},
    {{u"lmkdir", u"lmd"}, Versions::Any,
     u"USAGE: lmkdir local-path\n"
     u"DESCRIPTION: Create local directory.\n"
     u"SYNONYM: lmd\n"},
    {{u"rmdir", u"rd"}, Versions::Any,
     u"USAGE: rmdir [remote-path]\n"
     u"DESCRIPTION:\n"
     u"   Remove the specified remote directory.\n"
     u"   To remove whole directory trees, use 'rm -s'.\n"
     u"SYNONYM: rd\n"},
    {{u"lrmdir", u"lrd"}, Versions::Any,
     u"USAGE: lrmdir [local-path]\n"
     u"DESCRIPTION: Remove local directory.\n"
     u"SYNONYM: lrd\n"},
    {{u"rm", u"del"}, Versions::Any,
     u"USAGE: rm remote-path [-s]\n"
     u"DESCRIPTION: Delete remote file.\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"
     u"SYNONYM: del\n"},
    {{u"lrm", u"ldel"}, Versions::Any,
     u"USAGE: lrm local-path [-s]\n"
     u"DESCRIPTION: Delete local file.\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"
     u"SYNONYM: ldel\n"},
    {{u"rename", u"ren"}, Versions::Any,
     u"USAGE: rename remote-old-path remote-new-path\n"
     u"DESCRIPTION: Rename the specified remote file.\n"
     u"SYNONYM: ren\n"},
    {{u"lrename", u"lren"}, Versions::Any,
     u"USAGE: lrename local-old-path local-new-path\n"
     u"DESCRIPTION: Rename the specified local file.\n"
     u"SYNONYM: lren\n"},
    {{u"symlink", u"ln"}, Versions::Any,
     u"USAGE: symlink remote-target-path remote-link-path\n"
     u"DESCRIPTION: Create a symbolic link for the specified remote target file.\n"
     u"SYNONYM: ln\n"},
    {{u"chmod"}, Versions::Any,
     u"USAGE: chmode mode remote-path [-s]\n"
     u"DESCRIPTION: Change the access mode for file 'remote-path' to 'mode'.\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"},
    {{u"chown"}, Versions::Below4,
     u"USAGE: chown owner-id remote-path [-s]\n"
     u"DESCRIPTION: Change the owner of file 'remote-path' to 'owner-id'.\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"
     u"NOTES:\n"
     u" - The syntax of this command is different when SFTP version 4 or\n"
     u"   higher is in use.\n"},
    {{u"chown"}, Versions::From4,
     u"USAGE: chown owner[.group] remote-path [-s]\n"
     u"DESCRIPTION:\n"
     u"   Change the owner (and group, if present) of file 'remote-path'\n"
     u"   to 'owner' (and 'group').\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"
     u"NOTES:\n"
     u" - The syntax of this command is different when SFTP version 3 or\n"
     u"   lower is in use.\n"},
    {{u"chgrp"}, Versions::Below4,
     u"USAGE: chgrp group-id remote-path [-s]\n"
     u"DESCRIPTION: Change the group of file 'remote-path' to 'group-id'.\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"
     u"NOTES:\n"
     u" - The syntax of this command is different when SFTP version 4 or\n"
     u"   higher is in use.\n"},
    {{u"chgrp"}, Versions::From4,
     u"USAGE: chgrp group remote-path [-s]\n"
     u"DESCRIPTION: Change the group of file 'remote-path' to 'group'.\n"
     u"PARAMETERS:\n"
     u" -s    Include subdirectories (recursive).\n"
     u"NOTES:\n"
     u" - The syntax of this command is different when SFTP version 3 or\n"
     u"   lower is in use.\n"},
    {{u"!", u"!command"}, Versions::Any,
     u"USAGE: !command\n"
     u"DESCRIPTION:\n"
     u"   Execute 'command' in the local shell. If only '!' is entered (no command),\n"
     u"   an instance of the local shell is launched - exit it to return to SFTP.\n"},
    {{u"help", u"?"}, Versions::Any,
     u"USAGE: help [command]\n"
     u"DESCRIPTION:\n"
     u"   Display help about the specified command. Lists available commands\n"
     u"   if no command is specified.\n"
     u"SYNONYM: ?\n"},
    {{u"version", u"ver"}, Versions::Any,
     u"USAGE: version\n"
     u"DESCRIPTION: Display SFTP client and protocol version.\n"
     u"SYNONYM: ver\n"},
    {{u"exit", u"quit"}, Versions::Any,
     u"USAGE: exit\n"
     u"DESCRIPTION: Exit SFTP client.\n"
     u"SYNONYM: quit\n"},
    {{u"queue"}, Versions::Any,
     u"USAGE: queue queue-selection [queue-action [transfer-id | 'all']]\n"
     u"DESCRIPTION: Manage background transfer queue.\n"
     u"PARAMETERS:\n"
     u" queue-selection   Either 'download'/'get' or 'upload'/'put', depending\n"
     u"                   on the queue desired.\n"
     u" queue-action      Use 'list'/'ls' to list the desired queue, or\n"
     u"                   'remove'/'rm' to remove transfer(s) from the queue.\n"
     u" transfer-id       When 'remove' is requested, this parameter can specify\n"
     u"                   s transfer to be removed. If all transfers are to be\n"
     u"                   removed, then 'all' keyword should be used instead.\n"},
    {{u"type"}, Versions::Below4,
     u"USAGE: type [b | lf]\n"
     u"DESCRIPTION: View or set default transfer mode.\n"
     u"PARAMETERS:\n"
     u" b     Set binary as default transfer mode. All files are transferred\n"
     u"       without conversion. Best for use with Windows servers.\n"
     u"       This transfer mode is selected by default.\n"
     u" lf    Set auto detection as default transfer mode. When downloading,\n"
     u"       text files are converted internally if necessary. When\n"
     u"       uploading, text files are converted to Unix format, with LF as\n"
     u"       line delimiter. Binary files are unaffected.\n"
     u"\n"
     u"NOTES:\n"
     u" -     'std' and 't' transfer mode options are also available when SFTP\n"
     u"        version 4 or higher is in use.\n"},
    {{u"type"}, Versions::From4,
     u"USAGE: type [b | lf | std | t]\n"
     u"DESCRIPTION: View or set default transfer mode.\n"
     u"PARAMETERS:\n"
     u" b     Set binary as default transfer mode. All files are transferred\n"
     u"       without conversion. Best for use with Windows servers.\n"
     u"       Selected by default when connected to Pellmar or another\n"
     u"       server recognized as a Windows server.\n"
     u" lf    Set auto detection as default transfer mode. When downloading,\n"
     u"       text files are converted internally if necessary. When\n"
     u"       uploading, text files are converted to Unix format, with LF as\n"
     u"       line delimiter. Binary files are unaffected.\n"
     u" std   Set auto detection as default transfer mode. When downloading,\n"
     u"       text files are converted internally if necessary. When\n"
     u"       uploading, text files are transferred using the SFTP v4 text\n"
     u"       file mechanism. Binary files are unaffected. Selected by default\n"
     u"       when not connected to a server recognized as a Windows server.\n"
     u" t     Set textual as default transfer mode. All files are treated as\n"
     u"       text files and transferred using the SFTP v4 text file mechanism.\n"
     u"       To be used only when other transfer modes fail, e.g. when a file\n"
     u"       MUST be downloaded with the SFTP v4 text mode flag.\n"
     u"\n"
     u"NOTES:\n"
     u" -     'std' and 't' transfer mode options are not available when SFTP\n"
     u"       version 3 or lower is in use.\n"},
    {{u"get"}, Versions::Below4,
     u"USAGE: get remote-path [local-path] [-bg | -fg] [-s] [-o] [-r] [-b | -lf]\n"
     u"DESCRIPTION: Download file.\n"
     u"PARAMETERS:\n"
     u" -bg   Start (queue) transfer in background.\n"
     u" -fg   Start transfer in foreground.\n"
     u" -s    Include subdirectories (recursive).\n"
     u" -r    Force existing incomplete file to be resumed.\n"
     u" -o    Force existing file to be overwritten.\n"
     u" -b    Download all files as binary; no conversions.\n"
     u" -lf   Auto-detect text files and convert internally if necessary.\n"
     u"\n"
     u"NOTES:\n"
     u" -     If both '-r' and '-o' are specified, resume is tried first,\n"
     u"       and if that fails, overwrite is used.\n"
     u" -     '-std' and '-t' transfer mode options are also available\n"
     u"       when SFTP protocol version 4 or higher is in use.\n"},
    {{u"get"}, Versions::From4,
     u"USAGE: get remote-path [local-path] [-bg | -fg] [-s] [-o] [-r]\n"
     u"           [-b | -lf | -std | -t]\n"
     u"DESCRIPTION: Download file.\n"
     u"PARAMETERS:\n"
     u" -bg    Start (queue) transfer in background.\n"
     u" -fg    Start transfer in foreground.\n"
     u" -s    Include subdirectories (recursive).\n"
     u" -r     Force existing incomplete file to be resumed.\n"
     u" -o     Force existing file to be overwritten.\n"
     u" -b     Download all files as binary; no conversions.\n"
     u" -lf    Behaves the same as '-std' when downloading.\n"
     u" -std   Auto-detect text files and convert internally if necessary.\n"
     u" -t     Download all files using the SFTP v4 text file mechanism.\n"
     u"        For use only when other modes fail.\n"
     u"\n"
     u"NOTES:\n"
     u" -      If both '-r' and '-o' are specified, resume is tried first,\n"
     u"        and if that fails, overwrite is used.\n"
     u" -      '-std' and '-t' transfer mode options are not available\n"
     u"        when SFTP version 3 or lower is in use.\n"},
    {{u"put"}, Versions::Below4,
     u"USAGE: put local-path [remote-path] [-bg | -fg] [-s] [-o] [-r] [-b | -lf]\n"
     u"DESCRIPTION: Upload file.\n"
     u"PARAMETERS:\n"
     u" -bg   Start (queue) transfer in background.\n"
     u" -fg   Start transfer in foreground.\n"
     u" -s    Include subdirectories (recursive).\n"
     u" -r    Force existing incomplete file to be resumed.\n"
     u" -o    Force existing file to be overwritten.\n"
     u" -b    Upload all files as binary; no conversions.\n"
     u" -lf   Use auto detection upload mode. Text files are uploaded\n"
     u"       in Unix format, with LF as the line delimiter.\n"
     u"\n"
     u"NOTES:\n"
     u" -     If both '-r' and '-o' are specified, resume is tried first,\n"
     u"       and if that fails, overwrite is used.\n"
     u" -     '-std' and '-t' transfer mode options are also available\n"
     u"       when SFTP version 4 or higher is in use.\n"},
    {{u"put"}, Versions::From4,
     u"USAGE: put local-path [remote-path] [-bg | -fg] [-s] [-o] [-r]\n"
     u"           [-b | -lf | -std | -t]\n"
     u"DESCRIPTION: Upload file.\n"
     u"PARAMETERS:\n"
     u" -bg    Start (queue) transfer in background.\n"
     u" -fg    Start transfer in foreground.\n"
     u" -s     Include subdirectories (recursive).\n"
     u" -r     Force existing incomplete file to be resumed.\n"
     u" -o     Force existing file to be overwritten.\n"
     u" -b     Upload all files as binary; no conversions.\n"
     u" -lf    Upload text files in Unix format, using LF as line delimiter.\n"
     u"        Binary files are unaffected.\n"
     u" -std   Upload text files using the SFTP v4 text file mechanism.\n"
     u"        Binary files are unaffected.\n"
     u" -t     Upload all files using the SFTP v4 text file mechanism.\n"
     u"        For use only when other modes fail.\n"
     u"\n"
     u"NOTES:\n"
     u" -      If both '-r' and '-o' are specified, resume is tried first,\n"
     u"        and if that fails, overwrite is used.\n"
     u" -      '-std' and '-t' transfer mode options are not available\n"
     u"        when SFTP version 3 or lower is in use.\n"},
};

// Kept by hand, not derived from the table above, so a command added there has to be added here
// too. It names no options and so needs no variants by SFTP version. Descriptions start at column
// 15, counted from 0, which leaves two blanks after the longest entry, 'lrename, lren' with its 13
// characters; a longer one would mean realigning every line.
const char16_t Overview[] =
    u"Available commands:\n"
    u"mkdir, md      Create remote directory\n"
    u"lmkdir, lmd    Create local directory\n"
    u"rmdir, rd      Remove remote directory\n"
    u"lrmdir, lrd    Remove local directory\n"
    u"cd             Change remote directory\n"
    u"lcd            Change local directory\n"
    u"pwd            Print remote working directory\n"
    u"lpwd           Print local working directory\n"
    u"ls, dir        Display remote directory listing\n"
    u"lls, ldir      Display local directory listing\n"
    u"type           View or set default transfer mode\n"
    u"get            Download file\n"
    u"put            Upload file\n"
    u"queue          Manage background transfer queue\n"
    u"rename, ren    Rename remote file\n"
    u"lrename, lren  Rename local file\n"
    u"rm, del        Delete remote file\n"
    u"lrm, ldel      Delete local file\n"
    u"symlink, ln    Create symbolic link\n"
    u"chmod          Change permissions of file\n"
    u"chown          Change owner of file\n"
    u"chgrp          Change group of file\n"
    u"!command       Execute 'command' in local shell\n"
    u"!              Launch local shell\n"
    u"version, ver   Show SFTP client and protocol version\n"
    u"help, ?        Display SFTP client usage information\n"
    u"exit, quit     Exit SFTP client\n"
    u"\n"
    u"Type 'help <command>' for more information about a particular command.\n";

} // namespace

// Walks the table, skips rows for other protocol versions and returns the text of the first row
// that lists the subject. For get with version 3 the first get row fits; with version 4 that row
// is skipped and the second one is returned. For dir the version does not matter, and the ls text
// is returned. The result refers to a string with static storage, so a caller may keep the
// reference without copying, and there is no failure result: an unknown or empty subject yields
// the overview.
const widestring& UsageText(const widestring& subject, uint32_t sftpVersion)
{
    // Built on the first call, whatever the subject. The language guarantees a single
    // initialisation even when threads arrive together, and the string is only read afterwards, so
    // it needs no part in the lock used below.
    static const widestring overview(Overview);
    for (const UsageEntry& entry : Entries) {
        // The two conditions meet at 4: version 4 itself rejects Below4 rows and accepts From4
        // rows. Rows marked Any pass neither test and are therefore never skipped.
        if ((entry.versions == Versions::Below4 && sftpVersion >= 4)
            || (entry.versions == Versions::From4 && sftpVersion < 4))
            continue;
        // The subjects are bare pointers. Wrapping each in a widestring makes this a comparison of
        // text; comparing pointers would only compare addresses.
        for (const char16_t* name : entry.subjects)
            if (subject == widestring(name)) {
                // Keyed by the address of the literal, not by the subject, so ls and dir share one
                // string, while the two texts of get have one each. The map therefore never grows
                // beyond the number of table rows, however often help is asked for. Being a local
                // static, it is created at the first subject found; a call that ends in the
                // overview does not touch it.
                static std::map<const char16_t*, widestring> texts; // built once per text, kept to exit
                // Shared by all callers because it is static; a lock local to the call would
                // exclude nobody. It guards the map, since a lookup in one thread must not overlap
                // an insertion in another.
                static CriticalSection lock;
                // Held until the return expression has been evaluated, which covers both the
                // search and a possible insertion. The caller then reads the string without the
                // lock. That works because a std::map never moves its elements when others are
                // inserted, and nothing here erases or changes a stored text. A container that
                // relocates its elements, such as a vector, would break references already handed
                // out.
                CriticalSection::Guard guard(lock);
                // The first argument is the key, the second the literal the string is made from.
                // try_emplace builds the string only when the key is absent, so later requests
                // cost a lookup and no copy. Either way first is the iterator to the element, old
                // or new, and second is its text.
                return texts.try_emplace(entry.text, entry.text).first->second;
            }
    }
    // Reached when no row fits, which makes this both the answer to help without a command and the
    // reply to a mistyped one.
    return overview;
}

// Accepts any subject, since UsageText always has a text to give; an unknown word prints the
// command overview instead of an error.
void PrintUsageText(const widestring& subject, uint32_t sftpVersion)
{
    // The empty colour map marks no part of the text, which leaves all of it in the default
    // colour. The texts bring their own line feeds, the last line included, so none is added here.
    Console().WriteColored(UsageText(subject, sftpVersion), ColourMap(), false);
}

void PrintForegroundHint()
{
    // Differs from the call in PrintUsageText by its non-empty map, whose single pair selects the
    // highlight colour for the hint. The line feed is part of the text here as well.
    Console().WriteColored(u"Press [Esc] to cancel the transfer.\n", ColourMap{{0, 1}}, false);
}
