// chmod, chown and chgrp: one SETSTAT on a path (with -s then over the tree below a directory),
// or one per entry of a directory that matches a mask.
#include "dravo/console/MessagePrinting.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/RemoteRequests.h"
#include "foundation/CmdLine.h"
#include "foundation/TextConversion.h"
#include "sftp/FileTransferSession.h"
#include "sftp/SftpConstants.h"
#include "sftp/SupportRoutines.h"

#include <string>

namespace {

// Changes mode, owner or group of remote files. Each command checks its first parameter and packs
// it into a FileAttributes, ReadTarget then splits the path into directory and mask, and
// ChangeAttributes does the requests. With a mask the work goes to a listing whose operation
// changes the matching entries; without one, a STAT comes first, then a single SETSTAT, then the
// listing of the tree if -s was given for a directory. Bad parameters throw before a request is
// sent, so a mistyped command changes nothing on the server.
std::string Narrow(const widestring& text)
{
    const cpstring narrow = ToCodePageString(text, GetACP());
    return std::string(narrow.data(), narrow.size());
}

// Does not return: the exception ends the command and is turned into a warning by RunCommandLine,
// after which the interpreter goes on.
[[noreturn]] void Refuse(const char* text)
{
    throw CmdLine::Err(cpstring(text, cpstring::UpToZero, GetACP()));
}

// The reports of one kind of change, and of the STAT that gives the old owner and group.
struct AttributeReports {
    void (CommandInterpreter::*change)(const widestring&, const SFTP::SftpStatus&);
    // May be null only for a kind that can go on without the old attributes, since
    // ChangeAttributes calls it without a check.
    void (CommandInterpreter::*lookupFailure)(const widestring&, const SFTP::SftpStatus&);
};

// A mode change replaces no half of a pair, so a failed STAT is not reported for it and the second
// pointer is never called.
constexpr AttributeReports kModeReports{&CommandInterpreter::ReportRemoteChmod, nullptr};
constexpr AttributeReports kOwnerReports{&CommandInterpreter::ReportRemoteChown,
                                         &CommandInterpreter::ReportChownLookupFailure};
constexpr AttributeReports kGroupReports{&CommandInterpreter::ReportRemoteChgrp,
                                         &CommandInterpreter::ReportChgrpLookupFailure};

// The target of an attribute command: parameter 2 with its mask, and -s.
struct AttributeTarget {
    ListRequest request;
    widestring mask;
};

// Callers read parameter 1 first. The check for unreferenced parameters has to stay last, after
// both parameters and the switch have been looked up.
void ReadTarget(CommandInterpreter& interpreter, CmdLine& commandLine, AttributeTarget& target)
{
    interpreter.SplitRemoteMask(CommandInterpreter::RequiredParam(commandLine, 2, "Missing 'remote-path'."),
                                target.request.m_directory, target.mask);
    target.request.m_recursive = commandLine.HasSwitch(u"s", true);
    commandLine.CheckUnreferenced(false);
}

// The listing that changes every entry that matches the mask, with the operation of the change's
// kind.
void ListChanging(FileTransferSession& session, ListRequest& request, const widestring& mask,
                  RemoteOperationHost& host, const SFTP::FileAttributes& attributes,
                  RemoteAttributeOperation::Kind kind)
{
    switch (kind) {
    case RemoteAttributeOperation::Mode: {
        RemoteChmodOperation operation(mask, host, attributes);
        session.List(request, operation);
        break;
    }
    case RemoteAttributeOperation::GroupOnly: {
        RemoteChgrpOperation operation(mask, host, attributes);
        session.List(request, operation);
        break;
    }
    // Takes OwnerOnly and OwnerAndGroup; the last argument tells the operation whether the group
    // was given too.
    default: {
        RemoteChownOperation operation(mask, host, attributes, kind == RemoteAttributeOperation::OwnerAndGroup);
        session.List(request, operation);
    }
    }
}

} // namespace

void CommandInterpreter::CommandChmod(CmdLine& commandLine)
{
    const widestring mode = RequiredParam(commandLine, 1, "Missing 'mode'.");
    const std::string digits = Narrow(mode);
    if (!IsOctalNumber(digits))
        Refuse("Invalid 'mode'. An octal numeric 'mode' argument must be supplied.");
    AttributeTarget target;
    ReadTarget(*this, commandLine, target);
    SFTP::FileAttributes attributes;
    attributes.hasPermissions = true;
    // The digits are octal: "755" becomes 7*64 + 5*8 + 5 = 493.
    attributes.permissions = ParseOctal(digits.c_str());
    ChangeAttributes(target.request, target.mask, attributes, RemoteAttributeOperation::Mode);
}

void CommandInterpreter::CommandChown(CmdLine& commandLine) { ChangeOwnership(commandLine, false); }

void CommandInterpreter::CommandChgrp(CmdLine& commandLine) { ChangeOwnership(commandLine, true); }

// Fills either the names or the numeric ids, never both, because SFTP versions from 4 on carry
// owner and group as text and earlier ones as numbers. The matching has... flag tells which pair
// is set.
void CommandInterpreter::ChangeOwnership(CmdLine& commandLine, bool group)
{
    const bool v4 = SftpVersion() >= 4;
    SFTP::FileAttributes attributes;
    RemoteAttributeOperation::Kind kind =
        group ? RemoteAttributeOperation::GroupOnly : RemoteAttributeOperation::OwnerOnly;
    if (v4) {
        const widestring typed = RequiredParam(commandLine, 1, group ? "Missing 'group'." : "Missing 'owner'.");
        const utf8string utf8 = ToUtf8String(typed);
        const std::string text(utf8.data(), utf8.size());
        attributes.hasOwnerGroup = true;
        if (group) {
            attributes.group = text;
        } else {
            // Only the first dot separates: "web.staff" gives owner "web" and group "staff", and
            // "a.b.c" gives "a" and "b.c". Without a dot, substr with npos takes the whole text as
            // owner and the kind stays OwnerOnly. For chgrp a dot is just part of the group name.
            const size_t dot = text.find('.');
            attributes.owner = text.substr(0, dot);
            if (dot != std::string::npos) {
                attributes.group = text.substr(dot + 1);
                kind = RemoteAttributeOperation::OwnerAndGroup;
            }
        }
    } else {
        const widestring typed = RequiredParam(commandLine, 1, group ? "Missing 'group-id'." : "Missing 'owner-id'.");
        const std::string digits = Narrow(typed);
        if (!IsDecimalNumber(digits))
            Refuse(group ? "Invalid 'group-id'. A numeric 'group-id' argument must be supplied."
                         : "Invalid 'owner-id'. A numeric 'owner-id' argument must be supplied.");
        attributes.hasUidGid = true;
        (group ? attributes.gid : attributes.uid) = ParseDecimal(digits.c_str());
    }
    AttributeTarget target;
    ReadTarget(*this, commandLine, target);
    ChangeAttributes(target.request, target.mask, attributes, kind);
}

// The attributes come in by value because the missing half of the owner and group pair and the
// file type are filled in here. The caller's copy stays as it was typed.
void CommandInterpreter::ChangeAttributes(ListRequest& request, const widestring& mask,
                                          SFTP::FileAttributes attributes, RemoteAttributeOperation::Kind kind)
{
    if (!mask.empty()) {
        ListChanging(*m_session, request, mask, *this, attributes, kind);
        return;
    }
    // OwnerAndGroup has no table of its own and reports as an owner change.
    const AttributeReports& reports = kind == RemoteAttributeOperation::Mode        ? kModeReports
                                      : kind == RemoteAttributeOperation::GroupOnly ? kGroupReports
                                                                                    : kOwnerReports;
    const bool v4 = SftpVersion() >= 4;
    const widestring& path = request.m_directory;
    // Asks for the one kind of attribute that the change concerns. The file type is used from the
    // same reply.
    const uint32_t flags = kind == RemoteAttributeOperation::Mode ? SFTP::ATTR_PERMISSIONS
                           : v4                                   ? SFTP::ATTR_OWNERGROUP
                                                                  : SFTP::ATTR_UIDGID;
    SFTP::FileAttributes old;
    const SFTP::SftpStatus stat = m_session->Stat(path, flags, old, INFINITE);
    // SETSTAT sends owner and group as a pair. When the user named just one of them, the other
    // must be read first and sent back unchanged, or the request would overwrite it with an empty
    // name or id.
    const bool needsOld = kind == RemoteAttributeOperation::OwnerOnly || kind == RemoteAttributeOperation::GroupOnly;
    if (needsOld) {
        // Without the old values the pair can't be completed, so the command stops before the
        // SETSTAT. A mode change or a full owner and group pair goes on even if the STAT failed.
        if (stat.Failed()) {
            (this->*reports.lookupFailure)(path, stat);
            return;
        }
        if (kind == RemoteAttributeOperation::OwnerOnly) {
            attributes.group = old.group;
            attributes.gid = old.gid;
        } else {
            attributes.owner = old.owner;
            attributes.uid = old.uid;
        }
    }
    // From version 4 on, the attributes on the wire include a file type, so the known one is sent
    // along.
    if (stat.Succeeded())
        attributes.type = old.type;
    (this->*reports.change)(path, RemoteRequests::SetStat(*m_session, path, attributes));
    // Needs the STAT to have succeeded, as the type is unknown otherwise; -s on a plain file has
    // no further effect.
    if (stat.Succeeded() && old.type == SFTP::TYPE_DIRECTORY && request.m_recursive) {
        m_console.WriteColored(u"\n", ColourMap{{0, 0}}, false);
        ListChanging(*m_session, request, widestring(), *this, attributes, kind);
    }
}
