// DomainOrderEntry: one Windows domain in which a login name without a domain is looked up. The
// list orders entries by priority (unsigned, ascending); no two may name the same domain, the
// letters A to Z compared without case (an empty domain, the local machine, included).
#pragma once

#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/lists/SortedListEvaluator.h"

#include <windows.h>

#include <string>

class DomainOrderEntry : public MemberMapEvaluator {
public:
    // Priority 100, empty domain.
    DomainOrderEntry();
    DomainOrderEntry(const DomainOrderEntry& other);
    ~DomainOrderEntry() override;

    // Copies the priority and the domain.
    DomainOrderEntry& operator=(const DomainOrderEntry& other);

    void DescribeMembers(MemberMap& map) override;

    static int CompareSortOrder(const DomainOrderEntry& a, const DomainOrderEntry& b);
    // False (a clash) when the domains are equal without regard to the case of A to Z.
    static bool IsDistinctFrom(const DomainOrderEntry& a, const DomainOrderEntry& b);

    DWORD m_priority = 100;
    std::u16string m_domain;
};

// The root's domain order; empty by default.
using DomainOrderList = SortedListEvaluator<DomainOrderEntry>;
