/*
 * Describes, copies and compares the entries of the domain order. The priority alone decides the
 * position and the domain alone decides whether two entries clash, so the two comparisons are
 * independent of each other.
 */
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
        .SetHelp(u"Domain names will be tried in the order from the lowest to the highest numeric priority value. "
                 u"No two domain order entries can have equal priority.");
    priority.m_sortOrder = 1;
    map.Insert(priority);
    MemberInfo domain(u"domain", &m_domain, u"");
    domain.SetCaption(u"Domain")
        .SetHelp(u"A Windows domain name; see Priority help text. Set to an empty value to specify that the local "
                 u"machine name should be tried.\n\nNo two domain order entries can have the same value of Domain.");
    // Marks the same member that IsDistinctFrom() compares; the two have to stay in step.
    domain.m_unique = 1;
    map.Insert(domain);
}

int DomainOrderEntry::CompareSortOrder(const DomainOrderEntry& a, const DomainOrderEntry& b)
{
    // Compared instead of subtracted, because an unsigned difference wraps: 0 - 0xFFFFFFFF gives
    // 1, which would place priority 0 behind the largest one.
    return a.m_priority < b.m_priority ? -1 : a.m_priority > b.m_priority ? 1 : 0;
}

bool DomainOrderEntry::IsDistinctFrom(const DomainOrderEntry& a, const DomainOrderEntry& b)
{
    return !EqualFoldedAscii(a.m_domain, b.m_domain);
}
