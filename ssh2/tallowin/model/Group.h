// Group: the settings a group entry gives its members. A Windows group names the everyone group,
// a local or a domain group and is ordered by priority; a virtual group names a group of virtual
// accounts and the Windows account they run as, and is ordered by name (A to Z folded). The kind
// is fixed at construction; assigning a group of the other kind throws before anything changes.
#pragma once

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/evaluator/Singleton.h"
#include "ssh2/tallowin/model/ConnectRules.h"
#include "ssh2/tallowin/model/FixedKindRecord.h"
#include "ssh2/tallowin/model/ListenRuleLists.h"
#include "ssh2/tallowin/model/LogonCommand.h"
#include "ssh2/tallowin/model/SettingsEnums.h"
#include "ssh2/tallowin/model/ShareMapping.h"
#include "ssh2/tallowin/model/SrvSideFwding.h"

#include <array>
#include <string>

class Group : public FixedKindRecord<Group> {
public:
    // A Windows group with its defaults.
    Group() : Group(false) {}
    explicit Group(bool isVirtual);
    Group(const Group& other);
    ~Group() override;

    // The data members in member order; WException from the virtual flag, before any change, when
    // the kinds differ. Every member is copied; the first failure of the keys, a list or a rule
    // copy is then reported in m_allocFailure (each keeps its own as well).
    Group& operator=(const Group& other);

    void DescribeMembers(MemberMap& map) override;

    // Virtual groups by name, Windows groups by unsigned priority; CryptoPP::InvalidArgument when
    // the kinds differ.
    static int CompareSortOrder(const Group& a, const Group& b);
    // False (a clash) for two Windows groups that name the same group: two everyone entries, or
    // the same local name, or the same domain and name. Virtual groups never clash.
    static bool IsDistinctFrom(const Group& a, const Group& b);

    // The data members after the virtual flag (FixedKindRecord's m_virtual).
    DWORD m_priority = 100;
    BYTE m_groupType = GroupEveryone;
    std::u16string m_winDomain;
    std::u16string m_winAccount;
    std::u16string m_group;
    bool m_loginAllowed = true;
    BYTE m_logonType = LogonInteractive;
    BYTE m_passwordAuth = AuthAllowed;
    BYTE m_publicKeyAuth = AuthAllowed;
    ClientKeys m_keys;
    bool m_permitRemoteAdmin = true;
    bool m_mapRemoteHomeDir = false;
    bool m_mapRememberedShares = false;
    ShareList m_shares;
    LogonCommand m_onLogonCmd{false};
    LogonCommand m_onLogoffCmd{false};
    bool m_allowSessionJobBreakaway = false;
    bool m_permitTerminalShell = true;
    std::u16string m_terminalShell;
    std::u16string m_initDir;
    bool m_permitExecRequests = true;
    std::u16string m_execReqPrefix;
    bool m_permitScp = true;
    bool m_permitSftp = true;
    std::u16string m_sftpRootDir;
    bool m_permitC2SForwarding = true;
    bool m_permitS2CForwarding = true;
    ConnectRules m_connectRules;
    GroupListenRules m_listenRules;
    SrvSideFwding m_srvSideFwding;

private:
    friend class FixedKindRecord<Group>;
    void CopyMembers(const Group& other);
    std::array<DWORD, 6> CopyFailures() const;

    void DescribeVirtualIdentity(MemberMap& map);
    void DescribeWindowsIdentity(MemberMap& map);
    void DescribeCommonMembers(MemberMap& map);
};

// A Group with the virtual flag on: the element of the virtual group list.
class VirtGroup : public Group {
public:
    VirtGroup() : Group(true) {}
    VirtGroup(const VirtGroup& other) = default;
    ~VirtGroup() override;
    VirtGroup& operator=(const VirtGroup& other) = default;
};

// The Windows group that grants nothing: the largest priority, type everyone, every permission off.
class NoPermGroup : public Group, public virtual Singleton<NoPermGroup> {
public:
    NoPermGroup();
    ~NoPermGroup() override;
};

class WinGroupList : public SortedListEvaluator<Group> {
public:
    // The index of the first local group named name (A to Z folded), or -1.
    int FindLocalGroup(const std::u16string& name) const;
};

using VirtGroupList = SortedListEvaluator<VirtGroup>;

// The process's one NoPermGroup, made before main.
extern NoPermGroup g_noPermGroup;
