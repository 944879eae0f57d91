/*
 * Holds the settings of one Windows or virtual account and describes them to the evaluator. The
 * kind is fixed at construction and steers the rest: DescribeMembers inserts the identity members
 * of that kind before the shared ones, and CompareSortOrder compares the names that belong to it.
 * Most shared settings can defer to the account's group, through a default value or a separate
 * switch. Assignment goes through Assign(), with the field copies listed in CopyMembers and the
 * failure words in CopyFailures. SplitWinAccountName stands apart and turns a typed name into
 * account and domain.
 */
#include "ssh2/tallowin/model/Account.h"

#include "ssh2/tallowin/model/FoldedText.h"
#include "ssh2/tallowin/model/MemberConditions.h"
#include "ssh2/tallowin/model/MemberFlags.h"
#include "ssh2/tallowin/model/OfferedValues.h"

#include <cryptopp/cryptlib.h>

namespace {

// Describes a setting with three states: yes, no, or UseDefault, which leaves the answer to the
// group. The field is a BYTE rather than a bool because it has to hold that third state, and
// UseDefault is also the value a new account starts with.
MemberInfo Override(const std::u16string& key, BYTE* field, const std::u16string& caption,
                    const std::u16string& help)
{
    return MemberInfo(key, field, BYTE{UseDefault}, &DefaultYesNoEnumInfo::Instance())
        .SetCaption(caption)
        .SetHelp(help);
}

} // namespace

// The kind goes to the base before any defaults are taken, because DescribeMembers chooses the
// identity members by m_virtual.
Account::Account(bool isVirtual) : FixedKindRecord(isVirtual)
{
    TakeDefaults();
}

Account::Account(const Account& other) : FixedKindRecord(other)
{
    *this = other;
}

Account::~Account() = default;

Account& Account::operator=(const Account& other)
{
    Assign(other);
    return *this;
}

// Copies the fields of both identities whatever the kind, so no branch is needed here. A new field
// needs its own line: one left out would silently keep the target's old value. If its type records
// allocation failures, it also needs a place in CopyFailures. The kind itself is not among the
// copied fields.
void Account::CopyMembers(const Account& other)
{
    m_virtAccount = other.m_virtAccount;
    m_virtPassword = other.m_virtPassword;
    m_useDefaultWinAccount = other.m_useDefaultWinAccount;
    m_winDomain = other.m_winDomain;
    m_winAccount = other.m_winAccount;
    m_specifyGroup = other.m_specifyGroup;
    m_groupType = other.m_groupType;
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
    m_useDefaultTerminalShell = other.m_useDefaultTerminalShell;
    m_terminalShell = other.m_terminalShell;
    m_useDefaultInitDir = other.m_useDefaultInitDir;
    m_initDir = other.m_initDir;
    m_permitExecRequests = other.m_permitExecRequests;
    m_useDefaultExecReqPrefix = other.m_useDefaultExecReqPrefix;
    m_execReqPrefix = other.m_execReqPrefix;
    m_permitScp = other.m_permitScp;
    m_permitSftp = other.m_permitSftp;
    m_useDefaultSftpRootDir = other.m_useDefaultSftpRootDir;
    m_sftpRootDir = other.m_sftpRootDir;
    m_permitC2SForwarding = other.m_permitC2SForwarding;
    m_permitS2CForwarding = other.m_permitS2CForwarding;
    m_connectRules = other.m_connectRules;
    m_listenRules = other.m_listenRules;
    m_srvSideFwding = other.m_srvSideFwding;
}

std::array<DWORD, 8> Account::CopyFailures() const
{
    // The password gives two words, its own and that of its buffer, and server-side forwarding
    // gives one for each direction. The array size is part of the return type, so a ninth word
    // does not compile until the 8 is raised, while a removed one would leave a trailing zero.
    return {m_virtPassword.m_allocFailure, m_virtPassword.buffer.af_, m_keys.m_allocFailure, m_shares.af_,
            m_connectRules.m_allocFailure, m_listenRules.af_, m_srvSideFwding.m_c2s.af_, m_srvSideFwding.m_s2c.af_};
}

void Account::DescribeMembers(MemberMap& map)
{
    // Both branches define winDomain, winAccount and group, but with different conditions and
    // help, so just one of them may run for a given account.
    if (m_virtual)
        DescribeVirtualIdentity(map);
    else
        DescribeWindowsIdentity(map);
    DescribeCommonMembers(map);
}

void Account::ProcessInstruction(const std::u16string& instruction, RootEvaluator& root)
{
    // The name must match the key under which both identity functions insert m_group; if that key
    // is renamed, this one has to follow.
    ProcessWithOfferedValues(*this, u"group", instruction, root);
}

void Account::DescribeVirtualIdentity(MemberMap& map)
{
    // InSortOrder marks the member that CompareSortOrder compares for virtual accounts, so the two
    // must change together. The default is empty and NonEmpty refuses that, so a new virtual
    // account has to be given a name first.
    map.Insert(InSortOrder(NonEmpty(MemberInfo(u"virtAccount", &m_virtAccount, u"")
                                        .SetCaption(u"Virtual account name")
                                        .SetHelp(u"The virtual account's login name. It shadows a Windows account of "
                                                 u"the same name, which can still log in when qualified with its "
                                                 u"domain or computer name."))));
    map.Insert(MemberInfo(u"virtPassword", &m_virtPassword)
                   .SetCaption(u"Virtual account password")
                   .SetHelp(u"The password accepted for the virtual account; only a salted one-way form of it is "
                            u"kept."));
    // Built as a local variable because m_restrictedValues is a plain field, which has to be
    // assigned before the description goes into the map. Its text is an evaluator path to the
    // group names of all virtual groups, the values from which this member is chosen.
    MemberInfo group(u"group", &m_group, u"");
    group.SetCaption(u"Virtual group").SetHelp(u"The virtual group of which the account is a member.");
    group.m_restrictedValues = u"$access.virtGroups.All.group";
    map.Insert(NonEmpty(group));
    map.InsertSeparator();
    map.Insert(MemberInfo(u"useDefaultWinAccount", &m_useDefaultWinAccount, true)
                   .SetCaption(u"Use default Windows account")
                   .SetHelp(u"On: the account logs in under the Windows account of its virtual group. Off: under "
                            u"the one below."));
    // The condition receives the address of the switch, not its value, so it refers to this very
    // object. An empty domain is accepted even when the member is enabled, as it stands for a
    // local account.
    map.Insert(WhenEnabled(MemberInfo(u"winDomain", &m_winDomain, u"")
                               .SetCaption(u"Windows account domain")
                               .SetHelp(u"Domain of the Windows account to log in under; empty for a local "
                                        u"account."),
                           MakeEquals<bool>(&m_useDefaultWinAccount, false)));
    // The name is required only while it is used. With m_useDefaultWinAccount true, an empty name
    // passes; once the switch is false, the same empty name is refused. Plain NonEmpty would
    // reject each new virtual account, since the switch starts as true and the name as empty.
    map.Insert(NonEmptyWhileEnabled(WhenEnabled(MemberInfo(u"winAccount", &m_winAccount, u"")
                                                    .SetCaption(u"Windows account name")
                                                    .SetHelp(u"That account's name, without domain; its password "
                                                             u"must be in the server's password cache before the "
                                                             u"virtual account can be used."),
                                                MakeEquals<bool>(&m_useDefaultWinAccount, false))));
}

void Account::DescribeWindowsIdentity(MemberMap& map)
{
    // Domain and name are both marked as sort members and stand in the order in which
    // CompareSortOrder compares them. The domain has no NonEmpty, because an empty one is a valid
    // local account.
    map.Insert(InSortOrder(MemberInfo(u"winDomain", &m_winDomain, u"")
                               .SetCaption(u"Windows account domain")
                               .SetHelp(u"The account's domain; empty for a local account.")));
    map.Insert(InSortOrder(NonEmpty(MemberInfo(u"winAccount", &m_winAccount, u"")
                                        .SetCaption(u"Windows account name")
                                        .SetHelp(u"The account's name, without domain."))));
    map.Insert(MemberInfo(u"specifyGroup", &m_specifyGroup, false)
                   .SetCaption(u"Specify group")
                   .SetHelp(u"On: the user is treated as a member of the Windows group below, provided that group "
                            u"has an entry. Off (or without an entry): the user's primary group, else the first "
                            u"group by priority of which the user is a member."));
    map.Insert(WhenEnabled(MemberInfo(u"groupType", &m_groupType, BYTE{GroupEveryone}, &GroupTypeEnumInfo::Instance())
                               .SetCaption(u"Group type")
                               .SetHelp(u"Type of the specified group."),
                           MakeEquals<bool>(&m_specifyGroup, true)));
    // Two conditions are chained: a group must be specified, and its type must not be
    // GroupEveryone, which needs no name. With m_specifyGroup true and the initial type
    // GroupEveryone, the name is disabled and may stay empty; choosing another type enables it and
    // makes it required.
    map.Insert(NonEmptyWhileEnabled(
        WhenEnabled(MemberInfo(u"group", &m_group, u"")
                        .SetCaption(u"Group name")
                        .SetHelp(u"Name of the specified group, without domain; the domain is the account's own."),
                    MakeNotEquals<BYTE>(&m_groupType, GroupEveryone, MakeEquals<bool>(&m_specifyGroup, true)))));
    map.InsertSeparator();
}

// Members shared by both kinds defer to the group in different ways. Yes/no and enumerated
// settings have a default value of their own, several texts have a separate useDefault switch, and
// the connect and listening rules are searched before the group's instead of replacing them.
void Account::DescribeCommonMembers(MemberMap& map)
{
    // The note ends with a space and fromGroup below begins with one, so both can be joined
    // directly to a help sentence. Windows accounts get an empty note, since there the account and
    // its security context are the same.
    const std::u16string accountNote =
        m_virtual ? u"The setting concerns the Windows account that gives the virtual account its security "
                    u"context. "
                  : u"";
    const std::u16string fromGroup = u" Default takes the group's setting.";
    map.Insert(Override(u"loginAllowed", &m_loginAllowed, u"Login allowed", u"Whether the user may log in." + fromGroup));
    // Override() does not fit here or for the two authentication members below: they offer more
    // than yes and no, and each enumeration has its own default constant.
    map.Insert(MemberInfo(u"logonType", &m_logonType, BYTE{LogonDefault}, &LogonTypeWDEnumInfo::Instance())
                   .SetCaption(u"Logon type")
                   .SetHelp(u"The Windows logon type of the user's sessions, interactive or network." + fromGroup));
    map.Insert(MemberInfo(u"passwordAuth", &m_passwordAuth, BYTE{AuthDefault}, &AuthDispWDEnumInfo::Instance())
                   .SetCaption(u"Password authentication")
                   .SetHelp(u"Whether password authentication is disabled, allowed or required." + fromGroup));
    map.Insert(MemberInfo(u"publicKeyAuth", &m_publicKeyAuth, BYTE{AuthDefault}, &AuthDispWDEnumInfo::Instance())
                   .SetCaption(u"Public key authentication")
                   .SetHelp(u"Whether public-key authentication is disabled, allowed or required." + fromGroup));
    map.Insert(MemberInfo(u"keys", &m_keys)
                   .SetCaption(u"Public keys")
                   .SetHelp(u"The user's own public keys; public-key login needs a key here or in the group."));
    map.Insert(Override(u"permitRemoteAdmin", &m_permitRemoteAdmin, u"Permit remote administration",
                        u"Remote administration of the server." + fromGroup));
    map.Insert(Override(u"mapRemoteHomeDir", &m_mapRemoteHomeDir, u"Map remote home directory",
                        accountNote + u"Mapping of a remote home directory at login." + fromGroup));
    map.Insert(Override(u"mapRememberedShares", &m_mapRememberedShares, u"Map remembered shares",
                        accountNote + u"Mapping of remembered network drives at login." + fromGroup));
    map.Insert(MemberInfo(u"shares", &m_shares)
                   .SetCaption(u"Shares to map")
                   .SetHelp(u"A list of remote shared directories that should be mapped to local drives for this "
                            u"user on login."));
    map.Insert(MemberInfo(u"onLogonCmd", &m_onLogonCmd)
                   .SetCaption(u"On-logon command")
                   .SetHelp(u"Command run right after a successful login; by default the group's."));
    map.Insert(MemberInfo(u"onLogoffCmd", &m_onLogoffCmd)
                   .SetCaption(u"On-logoff command")
                   .SetHelp(u"Command run after the user disconnects an established session; by default the "
                            u"group's."));
    map.Insert(Override(u"allowSessionJobBreakaway", &m_allowSessionJobBreakaway, u"Allow session job breakaway",
                        u"Whether the user's programs may outlive the session." + fromGroup));
    map.Insert(Override(u"permitTerminalShell", &m_permitTerminalShell, u"Permit terminal shell",
                        u"Terminal shell access." + fromGroup));
    // A text has no spare value that could mean "take the group's", so a switch carries that
    // choice. The initial directory below shows why: there an empty text already means that the
    // server chooses, which differs from using the group's directory.
    map.Insert(MemberInfo(u"useDefaultTerminalShell", &m_useDefaultTerminalShell, true)
                   .SetCaption(u"Use default terminal shell")
                   .SetHelp(u"Take the group's terminal shell."));
    map.Insert(WhenEnabled(MemberInfo(u"terminalShell", &m_terminalShell, u"cmd.exe")
                               .SetCaption(u"Terminal shell")
                               .SetHelp(u"The user's own shell program.")
                               .SetOptions(BrowseFile),
                           MakeEquals<bool>(&m_useDefaultTerminalShell, false)));
    map.Insert(MemberInfo(u"useDefaultInitDir", &m_useDefaultInitDir, true)
                   .SetCaption(u"Use default initial directory")
                   .SetHelp(u"Take the group's initial directory."));
    map.Insert(WhenEnabled(MemberInfo(u"initDir", &m_initDir, u"")
                               .SetCaption(u"Initial directory")
                               .SetHelp(u"The user's own initial directory; empty lets the server choose.")
                               .SetOptions(BrowseFolder),
                           MakeEquals<bool>(&m_useDefaultInitDir, false)));
    map.Insert(Override(u"permitExecRequests", &m_permitExecRequests, u"Permit exec requests",
                        u"Exec requests." + fromGroup));
    map.Insert(MemberInfo(u"useDefaultExecReqPrefix", &m_useDefaultExecReqPrefix, true)
                   .SetCaption(u"Use default exec request prefix")
                   .SetHelp(u"Take the group's exec request prefix."));
    map.Insert(WhenEnabled(MemberInfo(u"execReqPrefix", &m_execReqPrefix, u"cmd.exe /c ")
                               .SetCaption(u"Exec request prefix")
                               .SetHelp(u"The user's own exec request prefix."),
                           MakeEquals<bool>(&m_useDefaultExecReqPrefix, false)));
    // Only an explicit Yes for exec requests disables this member, because SCP is then implied.
    // With No or UseDefault it stays enabled: under UseDefault the group decides about exec
    // requests, and its answer is not known here.
    MemberInfo scp = Override(u"permitScp", &m_permitScp, u"Permit SCP",
                              u"SCP transfers; exec requests imply SCP." + fromGroup);
    map.Insert(WhenEnabled(scp, MakeNotEquals<BYTE>(&m_permitExecRequests, Yes)));
    map.Insert(Override(u"permitSftp", &m_permitSftp, u"Permit SFTP", u"SFTP access." + fromGroup));
    // The test is for "not No" rather than for Yes, so the root directory can also be set while
    // m_permitSftp is UseDefault and the group may still permit SFTP.
    map.Insert(WhenEnabled(MemberInfo(u"useDefaultSftpRootDir", &m_useDefaultSftpRootDir, true)
                               .SetCaption(u"Use default SFTP root directory")
                               .SetHelp(u"Take the group's SFTP root directory."),
                           MakeNotEquals<BYTE>(&m_permitSftp, No)));
    // Enabled only if both conditions hold. With the switch false and m_permitSftp at UseDefault
    // the directory can be edited; with m_permitSftp at No it is disabled whatever the switch
    // says. The escaped literal is a text of two backslashes, the value that permits all drives.
    map.Insert(WhenEnabled(MemberInfo(u"sftpRootDir", &m_sftpRootDir, u"\\\\")
                               .SetCaption(u"SFTP root directory")
                               .SetHelp(u"The user's own SFTP root; \\\\ permits all drives, empty means the initial "
                                        u"or home directory.")
                               .SetOptions(BrowseFolder),
                           MakeEquals<bool>(&m_useDefaultSftpRootDir, false, MakeNotEquals<BYTE>(&m_permitSftp, No))));
    map.Insert(Override(u"permitC2SForwarding", &m_permitC2SForwarding, u"Permit C2S port forwarding",
                        u"Client-to-server tunnels." + fromGroup));
    map.Insert(Override(u"permitS2CForwarding", &m_permitS2CForwarding, u"Permit S2C port forwarding",
                        u"Server-to-client tunnels." + fromGroup));
    // Disabled only by an explicit No; under UseDefault the group may still permit forwarding, and
    // then these rules count.
    map.Insert(WhenEnabled(MemberInfo(u"connectRules", &m_connectRules)
                               .SetCaption(u"Connect rules")
                               .SetHelp(u"The user's connect rules; the server looks for a match here first and then "
                                        u"in the group's.")
                               .UpdateInlineFlag(),
                           MakeNotEquals<BYTE>(&m_permitC2SForwarding, No)));
    // The conversion gives + a string object to work on, as two character literals cannot be
    // joined with it.
    map.Insert(WhenEnabled(MemberInfo(u"listenRules", &m_listenRules)
                               .SetCaption(u"Listening rules")
                               .SetHelp(std::u16string(ListenRulesHelp) +
                                        u"\n\nPellmar will look for a match in account listening rules first. If no "
                                        u"match is found, Pellmar will look for a match in group settings."),
                           MakeNotEquals<BYTE>(&m_permitS2CForwarding, No)));
    // Carries no condition, so it stays available even when both forwarding permissions above are
    // No.
    map.Insert(MemberInfo(u"srvSideFwding", &m_srvSideFwding)
                   .SetCaption(u"Server-side forwarding")
                   .SetHelp(u"Forwardings the server sets up for the user: first the account's, then the group's, "
                            u"the account's winning on a conflict.")
                   .UpdateInlineFlag());
}

// Orders two accounts of the same kind without regard to ASCII case, and returns 0 when they have
// the same identity. For example, CORP with Alice and corp with alice compare as equal, while the
// same name in two different domains does not.
int Account::CompareSortOrder(const Account& a, const Account& b)
{
    // The two kinds are compared by different fields, so a mixed pair has no meaningful order and
    // throws instead of returning an arbitrary one. Past this check, testing a alone is enough.
    if (a.m_virtual != b.m_virtual)
        throw CryptoPP::InvalidArgument(
            "Account::CompareSortOrder(): one of the supplied accounts is virtual while the other is not");
    if (a.m_virtual)
        return CompareFoldedAscii(a.m_virtAccount, b.m_virtAccount);
    const int byDomain = CompareFoldedAscii(a.m_winDomain, b.m_winDomain);
    // The name counts only when the domains are equal, so accounts of one domain stay together in
    // a sorted list.
    return byDomain != 0 ? byDomain : CompareFoldedAscii(a.m_winAccount, b.m_winAccount);
}

VirtAccount::~VirtAccount() = default;

// Accepts three forms: alice@corp, corp\alice and plain alice, which leaves the domain empty. On
// false, neither output has been changed. An empty text returns true with both outputs empty, so a
// caller that needs a name must check for one.
bool SplitWinAccountName(const std::u16string& text, std::u16string& account, std::u16string& domain)
{
    // Cuts the text at the first NUL; without one, find() gives npos and substr() takes
    // everything. Working on this copy also lets an output be the same string as text.
    const std::u16string name = text.substr(0, text.find(u'\0'));
    const size_t at = name.find(u'@');
    const size_t backslash = name.find(u'\\');
    if (at != std::u16string::npos) {
        // Refuses a mix of both separators, an empty account as in @corp, and a second @. An empty
        // domain passes: alice@ gives alice with no domain.
        if (backslash != std::u16string::npos || at == 0 || name.find(u'@', at + 1) != std::u16string::npos)
            return false;
        account = name.substr(0, at);
        domain = name.substr(at + 1);
    } else if (backslash != std::u16string::npos) {
        if (backslash + 1 == name.size() || name.find(u'\\', backslash + 1) != std::u16string::npos)
            return false;
        domain = name.substr(0, backslash);
        account = name.substr(backslash + 1);
    } else {
        account = name;
        // Cleared explicitly, so that a domain left in the caller's string by an earlier use does
        // not stick to a name typed without one.
        domain.clear();
    }
    return true;
}
