/*
 * Implements the group record in its two kinds, virtual and Windows, together with a group that
 * permits nothing and a search for local groups. The kind is fixed at construction and decides
 * which identity members are described, some of the defaults, and how two groups are ordered and
 * told apart. A copy runs from operator= through Assign() in the base, which calls back into
 * CopyMembers() and then CopyFailures(). The descriptions also state which settings depend on
 * others, so a condition there and the code that reads the setting have to agree.
 */
#include "ssh2/tallowin/model/Group.h"

#include "ssh2/tallowin/model/FoldedText.h"
#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/MemberFlags.h"

#include <cryptopp/cryptlib.h>

namespace {
const char16_t* const TerminalShellDefault = u"cmd.exe";
// The trailing space belongs to the value, since the prefix is put in front of the command as
// text: "dir" becomes "cmd.exe /c dir".
const char16_t* const ExecReqPrefixDefault = u"cmd.exe /c ";
// Two backslashes once the escapes are resolved, the value that the help of m_sftpRootDir gives as
// permitting all drives.
const char16_t* const SftpRootDirDefault = u"\\\\";
} // namespace

// Built during static initialisation, so initialisers in other source files cannot count on it
// being ready. The default texts above are constant-initialised and therefore exist before its
// constructor runs.
NoPermGroup g_noPermGroup;

Group::Group(bool isVirtual) : FixedKindRecord(isVirtual)
{
    // Called here and not in the base constructor, because at that point neither Group's members
    // nor its DescribeMembers() override would be in effect yet.
    TakeDefaults();
}

// The base takes over the source's kind first, so the kind check in the assignment that follows
// finds two groups of the same kind.
Group::Group(const Group& other) : FixedKindRecord(other)
{
    *this = other;
}

Group::~Group() = default;

Group& Group::operator=(const Group& other)
{
    Assign(other);
    return *this;
}

// The kind is absent because Assign() has already copied it. A data member added to Group must be
// added here as well, or copies silently keep their previous value for it.
void Group::CopyMembers(const Group& other)
{
    m_priority = other.m_priority;
    m_groupType = other.m_groupType;
    m_winDomain = other.m_winDomain;
    m_winAccount = other.m_winAccount;
    m_group = other.m_group;
    m_loginAllowed = other.m_loginAllowed;
    m_logonType = other.m_logonType;
    m_passwordAuth = other.m_passwordAuth;
    m_publicKeyAuth = other.m_publicKeyAuth;
    m_keys = other.m_keys;
    m_permitRemoteAdmin = other.m_permitRemoteAdmin;
    m_mapRemoteHomeDir = other.m_mapRemoteHomeDir;
    m_mapRememberedShares = other.m_mapRememberedShares;
    m_shares = other.m_shares;
    m_onLogonCmd = other.m_onLogonCmd;
    m_onLogoffCmd = other.m_onLogoffCmd;
    m_allowSessionJobBreakaway = other.m_allowSessionJobBreakaway;
    m_permitTerminalShell = other.m_permitTerminalShell;
    m_terminalShell = other.m_terminalShell;
    m_initDir = other.m_initDir;
    m_permitExecRequests = other.m_permitExecRequests;
    m_execReqPrefix = other.m_execReqPrefix;
    m_permitScp = other.m_permitScp;
    m_permitSftp = other.m_permitSftp;
    m_sftpRootDir = other.m_sftpRootDir;
    m_permitC2SForwarding = other.m_permitC2SForwarding;
    m_permitS2CForwarding = other.m_permitS2CForwarding;
    m_connectRules = other.m_connectRules;
    m_listenRules = other.m_listenRules;
    m_srvSideFwding = other.m_srvSideFwding;
}

// The order decides which failure is reported: if the keys give 0, the shares 8 and the connect
// rules 14, Assign() stores 8. A new member with a failure word of its own needs an entry here and
// a larger array size.
std::array<DWORD, 6> Group::CopyFailures() const
{
    return {m_keys.m_allocFailure, m_shares.af_, m_connectRules.m_allocFailure, m_listenRules.af_,
            m_srvSideFwding.m_c2s.af_, m_srvSideFwding.m_s2c.af_};
}

void Group::DescribeMembers(MemberMap& map)
{
    // Reads the kind, which the base constructor has set before TakeDefaults() can cause a
    // description.
    if (m_virtual)
        DescribeVirtualIdentity(map);
    else
        DescribeWindowsIdentity(map);
    DescribeCommonMembers(map);
}

// The name is the sort key, as in CompareSortOrder(). m_priority and m_groupType have no meaning
// for this kind and are not described. m_winDomain and m_winAccount name the account that the
// members log in as, whereas in a Windows group m_winDomain is the domain of the group itself.
void Group::DescribeVirtualIdentity(MemberMap& map)
{
    map.Insert(InSortOrder(NonEmpty(MemberInfo(u"group", &m_group, u"Virtual Users")
                                        .SetCaption(u"Group")
                                        .SetHelp(u"The virtual group's name; virtual accounts name their group by "
                                                 u"it."))));
    map.Insert(MemberInfo(u"winDomain", &m_winDomain, u"")
                   .SetCaption(u"Windows account domain")
                   .SetHelp(u"Domain of the Windows account that the group's virtual accounts log in as; empty for "
                            u"a local Windows account."));
    map.Insert(NonEmpty(MemberInfo(u"winAccount", &m_winAccount, u"")
                            .SetCaption(u"Windows account name")
                            .SetHelp(u"That Windows account's name, without domain.")));
}

void Group::DescribeWindowsIdentity(MemberMap& map)
{
    // The sort key of this kind, and the only identity member that IsDistinctFrom() leaves out.
    map.Insert(InSortOrder(MemberInfo(u"priority", &m_priority, DWORD{100})
                               .SetCaption(u"Priority")
                               .SetHelp(u"When a Windows account belongs to several groups that have entries and "
                                        u"no primary group is configured for it, the entry with the lowest "
                                        u"priority applies. No two entries may have the same priority.")));
    MemberInfo type(u"groupType", &m_groupType, BYTE{GroupEveryone}, &GroupTypeEnumInfo::Instance());
    type.SetCaption(u"Group type").SetHelp(u"Whether the entry is for the everyone group, a local group or a "
                                           u"domain group.");
    // Type, domain and name are marked unique because together they identify a Windows group;
    // IsDistinctFrom() applies the same three and must be changed along with these marks.
    type.m_unique = 1;
    map.Insert(type);
    MemberInfo domain(u"winDomain", &m_winDomain, u"");
    domain.SetCaption(u"Domain").SetHelp(u"The domain the group belongs to.");
    domain.m_unique = 1;
    // Only a domain group has a domain, so the value is required for that type alone and may stay
    // empty for the others.
    map.Insert(NonEmptyWhileEnabled(WhenEnabled(domain, MakeEquals<BYTE>(&m_groupType, GroupDomain))));
    MemberInfo group(u"group", &m_group, u"");
    group.SetCaption(u"Group").SetHelp(u"The Windows group's name.");
    group.m_unique = 1;
    // Local and domain groups both need a name, hence a test against GroupEveryone and not for one
    // particular type.
    map.Insert(NonEmptyWhileEnabled(WhenEnabled(group, MakeNotEquals<BYTE>(&m_groupType, GroupEveryone))));
}

// Serves both kinds; m_virtual changes only the logon type default and some help texts. The
// entries and conditions are given addresses of this object's members, so a description fits this
// object alone.
void Group::DescribeCommonMembers(MemberMap& map)
{
    // Put in front of the help for the home directory and the remembered shares, the two mappings
    // that depend on the underlying Windows account.
    const std::u16string accountNote =
        m_virtual ? u"The setting concerns the Windows account that gives the virtual account its security "
                    u"context. "
                  : u"";
    map.Insert(MemberInfo(u"loginAllowed", &m_loginAllowed, true)
                   .SetCaption(u"Login allowed")
                   .SetHelp(u"Whether members may log in."));
    // A virtual group starts with LogonNetwork, which does not need the right to log on locally; a
    // Windows group starts with LogonInteractive.
    map.Insert(MemberInfo(u"logonType", &m_logonType, BYTE(m_virtual ? LogonNetwork : LogonInteractive),
                          &LogonTypeNDEnumInfo::Instance())
                   .SetCaption(u"Logon type")
                   .SetHelp(u"Interactive gives the rights of a user at the console but fails without the right "
                            u"to log on locally; network always works, though some servers deny command-line tools "
                            u"to it. Kerberos and NTLM logins always behave as network."));
    map.Insert(MemberInfo(u"passwordAuth", &m_passwordAuth, BYTE{AuthAllowed}, &AuthDispNDEnumInfo::Instance())
                   .SetCaption(u"Password authentication")
                   .SetHelp(u"Whether password authentication is disabled, allowed or required."));
    map.Insert(MemberInfo(u"publicKeyAuth", &m_publicKeyAuth, BYTE{AuthAllowed}, &AuthDispNDEnumInfo::Instance())
                   .SetCaption(u"Public key authentication")
                   .SetHelp(u"Whether public-key authentication is disabled, allowed or required."));
    // Keys matter both when the method is allowed and when it is required, so the condition
    // excludes AuthDisabled instead of naming one of the other values.
    map.Insert(WhenEnabled(MemberInfo(u"keys", &m_keys)
                               .SetCaption(u"Public keys")
                               .SetHelp(u"Public keys with which any member may log in."),
                           MakeNotEquals<BYTE>(&m_publicKeyAuth, AuthDisabled)));
    map.Insert(MemberInfo(u"permitRemoteAdmin", &m_permitRemoteAdmin, true)
                   .SetCaption(u"Permit remote administration")
                   .SetHelp(u"Whether members with administrative rights may administer the server remotely "
                            u"(settings, keypair, event log) from a client that offers it."));
    map.Insert(MemberInfo(u"mapRemoteHomeDir", &m_mapRemoteHomeDir, false)
                   .SetCaption(u"Map remote home directory")
                   .SetHelp(accountNote + u"Whether a remote home directory configured for a domain account is "
                                          u"mapped to a local drive at login."));
    map.Insert(MemberInfo(u"mapRememberedShares", &m_mapRememberedShares, false)
                   .SetCaption(u"Map remembered shares")
                   .SetHelp(accountNote + u"Whether network drives marked to reconnect at logon are mapped at "
                                          u"login."));
    map.Insert(MemberInfo(u"shares", &m_shares)
                   .SetCaption(u"Shares to map")
                   .SetHelp(u"A list of remote shared directories that should be mapped to local drives for "
                            u"members of this group on login."));
    map.Insert(MemberInfo(u"onLogonCmd", &m_onLogonCmd)
                   .SetCaption(u"On-logon command")
                   .SetHelp(u"Command run right after a successful login, before any other session activity."));
    map.Insert(MemberInfo(u"onLogoffCmd", &m_onLogoffCmd)
                   .SetCaption(u"On-logoff command")
                   .SetHelp(u"Command run right after the user disconnects an established session."));
    map.Insert(MemberInfo(u"allowSessionJobBreakaway", &m_allowSessionJobBreakaway, false)
                   .SetCaption(u"Allow session job breakaway")
                   .SetHelp(u"Whether programs started by the user may keep running after the session has "
                            u"ended."));
    map.Insert(MemberInfo(u"permitTerminalShell", &m_permitTerminalShell, true)
                   .SetCaption(u"Permit terminal shell")
                   .SetHelp(u"Whether terminal shell access is allowed."));
    map.Insert(WhenEnabled(MemberInfo(u"terminalShell", &m_terminalShell, TerminalShellDefault)
                               .SetCaption(u"Terminal shell")
                               .SetHelp(u"Program run as the terminal shell; environment strings in it are expanded "
                                        u"in the user's context.")
                               .SetOptions(BrowseFile),
                           MakeEquals<bool>(&m_permitTerminalShell, true)));
    map.Insert(MemberInfo(u"initDir", &m_initDir, u"")
                   .SetCaption(u"Initial directory")
                   .SetHelp(u"Initial directory of terminal shells, exec requests and SFTP; empty lets the server "
                            u"choose one, such as the home directory.")
                   .SetOptions(BrowseFolder));
    map.Insert(MemberInfo(u"permitExecRequests", &m_permitExecRequests, true)
                   .SetCaption(u"Permit exec requests")
                   .SetHelp(u"Whether exec requests (commands sent by automated clients) are allowed."));
    map.Insert(WhenEnabled(MemberInfo(u"execReqPrefix", &m_execReqPrefix, ExecReqPrefixDefault)
                               .SetCaption(u"Exec request prefix")
                               .SetHelp(u"Text put in front of the command of an exec request."),
                           MakeEquals<bool>(&m_permitExecRequests, true)));
    // The condition is inverted on purpose: permitted exec requests already include SCP, so this
    // flag counts only while they are off. Clearing it alone does not stop SCP.
    map.Insert(WhenEnabled(MemberInfo(u"permitScp", &m_permitScp, true)
                               .SetCaption(u"Permit SCP")
                               .SetHelp(u"Whether SCP transfers are allowed; permitted exec requests imply SCP."),
                           MakeEquals<bool>(&m_permitExecRequests, false)));
    map.Insert(MemberInfo(u"permitSftp", &m_permitSftp, true)
                   .SetCaption(u"Permit SFTP")
                   .SetHelp(u"Whether SFTP access is allowed."));
    map.Insert(WhenEnabled(MemberInfo(u"sftpRootDir", &m_sftpRootDir, SftpRootDirDefault)
                               .SetCaption(u"SFTP root directory")
                               .SetHelp(u"Directory outside which SFTP cannot reach; \\\\ permits all drives, empty "
                                        u"means the initial or home directory. It does not restrict SCP, shells or "
                                        u"exec requests.")
                               .SetOptions(BrowseFolder),
                           MakeEquals<bool>(&m_permitSftp, true)));
    map.Insert(MemberInfo(u"permitC2SForwarding", &m_permitC2SForwarding, true)
                   .SetCaption(u"Permit C2S port forwarding")
                   .SetHelp(u"Whether clients may open client-to-server TCP/IP tunnels."));
    map.Insert(MemberInfo(u"permitS2CForwarding", &m_permitS2CForwarding, true)
                   .SetCaption(u"Permit S2C port forwarding")
                   .SetHelp(u"Whether clients may request server-to-client TCP/IP tunnels."));
    // Each rule list follows the permission of its own direction: connect rules go with
    // client-to-server forwarding, listening rules with server-to-client forwarding.
    map.Insert(WhenEnabled(MemberInfo(u"connectRules", &m_connectRules)
                               .SetCaption(u"Connect rules")
                               .SetHelp(u"Which targets client-to-server forwardings may reach, redirections, and "
                                        u"proxy profiles to go through.")
                               .UpdateInlineFlag(),
                           MakeEquals<bool>(&m_permitC2SForwarding, true)));
    map.Insert(WhenEnabled(MemberInfo(u"listenRules", &m_listenRules)
                               .SetCaption(u"Listening rules")
                               .SetHelp(ListenRulesHelp),
                           MakeEquals<bool>(&m_permitS2CForwarding, true)));
    // Has no condition, unlike the two rule lists, because the server requests these forwardings
    // itself; switching off both client permissions leaves the member enabled.
    map.Insert(MemberInfo(u"srvSideFwding", &m_srvSideFwding)
                   .SetCaption(u"Server-side forwarding")
                   .SetHelp(u"Forwardings that the server itself requests and manages for the user.")
                   .UpdateInlineFlag());
}

int Group::CompareSortOrder(const Group& a, const Group& b)
{
    // The kinds are sorted by different keys, a name and a number, so no order exists between
    // them. A list must hold groups of one kind, or sorting it throws.
    if (a.m_virtual != b.m_virtual)
        throw CryptoPP::InvalidArgument(
            "Group::CompareSortOrder(): one of the supplied groups is virtual while the other is not");
    // Only the sign of the result matters. "Staff" and "staff" give 0 and so take the same place.
    if (a.m_virtual)
        return CompareFoldedAscii(a.m_group, b.m_group);
    // The comparison is unsigned: 0xFFFFFFFF goes behind 100, whereas read as a signed number it
    // would be -1 and go first.
    return a.m_priority < b.m_priority ? -1 : a.m_priority > b.m_priority ? 1 : 0;
}

// False means that the two entries stand for the same Windows group. The tests run from the type
// to the name to the domain, and each one relies on those before it.
bool Group::IsDistinctFrom(const Group& a, const Group& b)
{
    // Virtual groups are reported as distinct even when their names match; their names are
    // compared in CompareSortOrder() alone. Past this line both groups are Windows groups of the
    // same type.
    if (a.m_virtual || b.m_virtual || a.m_groupType != b.m_groupType)
        return true;
    // Two everyone entries clash whatever name or domain text they still hold, since neither
    // member applies to that type.
    if (a.m_groupType == GroupEveryone)
        return false;
    if (!EqualFoldedAscii(a.m_group, b.m_group))
        return true;
    // With equal names, two local groups clash regardless of m_winDomain. Two domain groups clash
    // only if the domains match too: "Sales" in "A" and "Sales" in "B" are distinct.
    return a.m_groupType == GroupDomain && !EqualFoldedAscii(a.m_winDomain, b.m_winDomain);
}

VirtGroup::~VirtGroup() = default;

// Starts from the defaults of a Windows group, most of which grant access, and then withdraws them
// one by one. A permission added to Group with a default of true must also be cleared here, or
// this group would grant it.
NoPermGroup::NoPermGroup() : Group(false)
{
    // The largest DWORD, so no other priority can sort behind it; the lowest number is the one
    // that applies first.
    m_priority = 0xFFFFFFFFu;
    // This type needs neither a name nor a domain, so both can stay at their defaults.
    m_groupType = GroupEveryone;
    m_loginAllowed = false;
    m_logonType = LogonNetwork;
    m_passwordAuth = m_publicKeyAuth = AuthDisabled;
    // m_permitScp needs its own place in the list: once exec requests are off, it is the flag that
    // decides about SCP.
    for (bool* permission :
         {&m_permitRemoteAdmin, &m_mapRemoteHomeDir, &m_mapRememberedShares, &m_allowSessionJobBreakaway,
          &m_permitTerminalShell, &m_permitExecRequests, &m_permitScp, &m_permitSftp, &m_permitC2SForwarding,
          &m_permitS2CForwarding})
        *permission = false;
}

NoPermGroup::~NoPermGroup() = default;

// Searches in list order and returns the position of the first match, or -1 if there is none, so
// callers must test the result before using it as an index. The position holds only until the list
// changes.
int WinGroupList::FindLocalGroup(const std::u16string& name) const
{
    for (DWORD i = 0; i < EntryCount(); ++i) {
        const Group& group = *ElementAt(i);
        // The type is checked as well as the name, so a domain group called "Admins" is passed
        // over in a search for "admins" while a local one is found.
        if (group.m_groupType == GroupLocal && EqualFoldedAscii(group.m_group, name))
            return static_cast<int>(i);
    }
    return -1;
}
