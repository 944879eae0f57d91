/*
 * Copies, describes and checks a connect rule made of an address, a port range and instructions,
 * with the first two marked as sort keys.
 */
#include "ssh2/tallowin/model/IpConnectRule.h"

#include "ssh2/tallowin/model/RuleMemberDescription.h"

IpConnectRule::IpConnectRule(const IpConnectRule& other) : MatchRule(other)
{
    *this = other;
}

IpConnectRule::~IpConnectRule() = default;

IpConnectRule& IpConnectRule::operator=(const IpConnectRule& other)
{
    CopyParts(other);
    return *this;
}

void IpConnectRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(InlinePart(u"ipRule", &m_ipRule, u"IP rule",
                                  u"The target IP address that a connection attempt must have, or that its target "
                                  u"DNS name must resolve to, for the rule to match.")));
    map.Insert(SortKey(InlinePart(u"portRangeRule", &m_portRangeRule, u"Port range rule",
                                  u"The target ports that a connection attempt must have for the rule to match.")));
    map.Insert(InlinePart(u"instr", &m_instr, u"Instructions",
                          u"What is done with a connection attempt whose target address and port match."));
}

bool IpConnectRule::IsValid(ErrorInfo& errors) const
{
    // The chain stops at the first part that fails, so one call reports on one part only: with
    // invalid instructions and 40 significant bits, the bits are not reported until the
    // instructions are valid.
    return m_instr.IsValid(errors) && m_ipRule.IsValid(errors) && m_portRangeRule.IsValid(errors);
}
