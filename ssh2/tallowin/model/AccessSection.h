// AccessSection: who may use the server: the Windows and virtual group and account lists and the
// host accept rules. By default it holds one Windows group and one virtual group (each id 1), no
// accounts and one host rule that accepts every address.
#pragma once

#include "ssh2/tallowin/model/AcceptRules.h"
#include "ssh2/tallowin/model/Account.h"
#include "ssh2/tallowin/model/Group.h"

class AccessSection : public MemberMapEvaluator {
public:
    AccessSection();
    AccessSection(const AccessSection&) = delete;
    ~AccessSection() override;

    // The four lists (ids kept), then the host rules; every part is copied, and each keeps its own
    // failure, which CopyFailure reports.
    AccessSection& operator=(const AccessSection& other);

    void DescribeMembers(MemberMap& map) override;

    // The first failure a copy left in a list or in the host rules, or 0.
    DWORD CopyFailure() const;

    WinGroupList m_winGroups;
    WinAccountList m_winAccounts;
    VirtGroupList m_virtGroups;
    VirtAccountList m_virtAccounts;
    HostAcceptRules m_hosts;
};
