/*
 * Builds, copies and describes the access settings: four lists of groups and accounts plus the
 * host rules. The constructor gives both group lists their default entry, and DescribeMembers sets
 * the names under which the evaluator reaches each part. Assignment does not return a failure
 * itself, so a caller has to ask CopyFailure() afterwards.
 */
#include "ssh2/tallowin/model/AccessSection.h"

AccessSection::AccessSection()
{
    // The flag has to be set before the reset, which makes the default entry only for a list that
    // has one; the account lists get no such flag and start empty.
    m_winGroups.m_hasDefaultEntry = true;
    m_winGroups.ResetToDefaults();
    m_virtGroups.m_hasDefaultEntry = true;
    m_virtGroups.ResetToDefaults();
    SetDefaults(false);
}

AccessSection::~AccessSection() = default;

AccessSection& AccessSection::operator=(const AccessSection& other)
{
    m_winGroups = other.m_winGroups;
    m_winAccounts = other.m_winAccounts;
    m_virtGroups = other.m_virtGroups;
    m_virtAccounts = other.m_virtAccounts;
    m_hosts = other.m_hosts;
    return *this;
}

DWORD AccessSection::CopyFailure() const
{
    // Zero means no failure. The order is that of operator=, so with 8 in m_winAccounts and 14 in
    // m_virtAccounts the result is 8. The hosts need one word only, because their assignment
    // gathers the failures of both rule lists into it.
    for (DWORD failure : {m_winGroups.af_, m_winAccounts.af_, m_virtGroups.af_, m_virtAccounts.af_,
                          m_hosts.m_allocFailure})
        if (failure != 0)
            return failure;
    return 0;
}

void AccessSection::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"winGroups", &m_winGroups)
                   .SetCaption(u"Windows groups")
                   .SetHelp(u"Settings entries for Windows groups. A user who logs in with a Windows account gets "
                            u"the settings of one of these groups when the account has no entry of its own, and for "
                            u"every setting the account's entry leaves at 'default'."));
    map.Insert(MemberInfo(u"winAccounts", &m_winAccounts)
                   .SetCaption(u"Windows accounts")
                   .SetHelp(u"Settings entries for individual Windows accounts. An account without an entry gets "
                            u"its group's settings, and an entry's 'default' values come from the group."));
    map.Insert(MemberInfo(u"virtGroups", &m_virtGroups)
                   .SetCaption(u"Virtual groups")
                   .SetHelp(u"Groups of virtual accounts: every virtual account belongs to one of them, and its "
                            u"'default' values come from that group."));
    map.Insert(MemberInfo(u"virtAccounts", &m_virtAccounts)
                   .SetCaption(u"Virtual accounts")
                   .SetHelp(u"Accounts known only to the server, each backed by a Windows account that gives it its "
                            u"operating-system rights, so that many users can share one Windows account."));
    map.Insert(MemberInfo(u"hosts", &m_hosts)
                   .SetCaption(u"Hosts")
                   .SetHelp(u"The remote addresses from which the server accepts connections.")
                   .UpdateInlineFlag());
}
