/*
 * Copies, describes and checks an accept rule by handing the work to its IP part and its
 * instructions; the IP part alone is marked as a sort key.
 */
#include "ssh2/tallowin/model/IpAcceptRule.h"

#include "ssh2/tallowin/model/RuleMemberDescription.h"

IpAcceptRule::IpAcceptRule(const IpAcceptRule& other) : MatchRule(other)
{
    *this = other;
}

IpAcceptRule::~IpAcceptRule() = default;

IpAcceptRule& IpAcceptRule::operator=(const IpAcceptRule& other)
{
    CopyParts(other);
    return *this;
}

void IpAcceptRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(InlinePart(u"ipRule", &m_ipRule, u"IP rule",
                                  u"The origin address, with its significant bits, that a connection attempt must "
                                  u"come from to match.")));
    map.Insert(InlinePart(u"instr", &m_instr, u"Instructions",
                          u"What is done with a connection attempt whose origin matches."));
}

// The instructions are not tested here, so only a count of significant bits above 32 is reported.
bool IpAcceptRule::IsValid(ErrorInfo& errors) const
{
    return m_ipRule.IsValid(errors);
}
