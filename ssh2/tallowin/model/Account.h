// Account: the settings of one user. A Windows account names an existing account (domain and name)
// and may choose its group entry; a virtual account has its own name, one-way password and virtual
// group, and runs as its group's Windows account or its own. The common members override the
// group's: byte members by their value other than default (0), texts unless their use-default
// flag is on. Windows accounts sort by domain, then name, virtual ones by name (A to Z folded).
// The kind is fixed at construction; assigning an account of the other kind throws.
#pragma once

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/model/AccountPasswordEvaluator.h"
#include "ssh2/tallowin/model/ConnectRules.h"
#include "ssh2/tallowin/model/FixedKindRecord.h"
#include "ssh2/tallowin/model/ListenRuleLists.h"
#include "ssh2/tallowin/model/LogonCommand.h"
#include "ssh2/tallowin/model/SettingsEnums.h"
#include "ssh2/tallowin/model/ShareMapping.h"
#include "ssh2/tallowin/model/SrvSideFwding.h"

#include <array>
#include <string>

class Account : public FixedKindRecord<Account> {
public:
    // A Windows account with its defaults.
    Account() : Account(false) {}
    explicit Account(bool isVirtual);
    Account(const Account& other);
    ~Account() override;

    // The data members in member order; WException from the virtual flag, before any change, when
    // the kinds differ. Every member is copied; the first failure of the password, the keys, a list
    // or a rule copy is then reported in m_allocFailure.
    Account& operator=(const Account& other);

    void DescribeMembers(MemberMap& map) override;
    // A virtual account's group takes any name: the virtual groups are offered, not required
    // (OfferedValues.h), so a group left empty or erased since types back; saving refuses the empty one.
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;

    // CryptoPP::InvalidArgument when the kinds differ.
    static int CompareSortOrder(const Account& a, const Account& b);

    // The data members after the virtual flag (FixedKindRecord's m_virtual).
    std::u16string m_virtAccount;
    AccountPasswordEvaluator m_virtPassword;
    bool m_useDefaultWinAccount = true;
    std::u16string m_winDomain;
    std::u16string m_winAccount;
    bool m_specifyGroup = false;
    BYTE m_groupType = GroupEveryone;
    std::u16string m_group;
    BYTE m_loginAllowed = UseDefault;
    BYTE m_logonType = LogonDefault;
    BYTE m_passwordAuth = AuthDefault;
    BYTE m_publicKeyAuth = AuthDefault;
    ClientKeys m_keys;
    BYTE m_permitRemoteAdmin = UseDefault;
    BYTE m_mapRemoteHomeDir = UseDefault;
    BYTE m_mapRememberedShares = UseDefault;
    ShareList m_shares;
    LogonCommand m_onLogonCmd{true};
    LogonCommand m_onLogoffCmd{true};
    BYTE m_allowSessionJobBreakaway = UseDefault;
    BYTE m_permitTerminalShell = UseDefault;
    bool m_useDefaultTerminalShell = true;
    std::u16string m_terminalShell;
    bool m_useDefaultInitDir = true;
    std::u16string m_initDir;
    BYTE m_permitExecRequests = UseDefault;
    bool m_useDefaultExecReqPrefix = true;
    std::u16string m_execReqPrefix;
    BYTE m_permitScp = UseDefault;
    BYTE m_permitSftp = UseDefault;
    bool m_useDefaultSftpRootDir = true;
    std::u16string m_sftpRootDir;
    BYTE m_permitC2SForwarding = UseDefault;
    BYTE m_permitS2CForwarding = UseDefault;
    AccountConnectRules m_connectRules;
    AccountListenRules m_listenRules;
    SrvSideFwding m_srvSideFwding;

private:
    friend class FixedKindRecord<Account>;
    void CopyMembers(const Account& other);
    std::array<DWORD, 8> CopyFailures() const;

    void DescribeVirtualIdentity(MemberMap& map);
    void DescribeWindowsIdentity(MemberMap& map);
    void DescribeCommonMembers(MemberMap& map);
};

// An Account with the virtual flag on: the element of the virtual account list.
class VirtAccount : public Account {
public:
    VirtAccount() : Account(true) {}
    VirtAccount(const VirtAccount& other) = default;
    ~VirtAccount() override;
    VirtAccount& operator=(const VirtAccount& other) = default;
};

using WinAccountList = SortedListEvaluator<Account>;
using VirtAccountList = SortedListEvaluator<VirtAccount>;

// Splits "user@domain" or "domain\user" (cut at a NUL) into account and domain; a text with
// neither separator is the account alone. False, both outputs unchanged, for a leading or second
// at sign, a final or second backslash, or both separators.
bool SplitWinAccountName(const std::u16string& text, std::u16string& account, std::u16string& domain);
