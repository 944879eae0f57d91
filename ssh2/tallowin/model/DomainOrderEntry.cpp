#include "ssh2/tallowin/model/DomainOrderEntry.h"

#include "ssh2/tallowin/model/FoldedText.h"

DomainOrderEntry::DomainOrderEntry()
{
    SetDefaults(false);
}

DomainOrderEntry::DomainOrderEntry(const DomainOrderEntry& other)
    : MemberMapEvaluator(other), m_priority(other.m_priority), m_domain(other.m_domain)
{
}

DomainOrderEntry::~DomainOrderEntry() = default;

DomainOrderEntry& DomainOrderEntry::operator=(const DomainOrderEntry& other)
{
    m_priority = other.m_priority;
    m_domain = other.m_domain;
    return *this;
}

void DomainOrderEntry::DescribeMembers(MemberMap& map)
{
    MemberInfo priority(u"priority", &m_priority, DWORD{100});
    priority.SetCaption(u"Priority")
        .SetHelp(u"Domains are tried from the lowest priority value to the highest; no two entries may have the "
                 u"same priority.");
    priority.m_sortOrder = 1;
    map.Insert(priority);
    MemberInfo domain(u"domain", &m_domain, u"");
    domain.SetCaption(u"Domain")
        .SetHelp(u"A Windows domain name; empty stands for the local machine name. No two entries may name the "
                 u"same domain, whatever the case of its letters.");
    domain.m_unique = 1;
    map.Insert(domain);
}

int DomainOrderEntry::CompareSortOrder(const DomainOrderEntry& a, const DomainOrderEntry& b)
{
    return a.m_priority < b.m_priority ? -1 : a.m_priority > b.m_priority ? 1 : 0;
}

bool DomainOrderEntry::IsDistinctFrom(const DomainOrderEntry& a, const DomainOrderEntry& b)
{
    return !EqualFoldedAscii(a.m_domain, b.m_domain);
}
