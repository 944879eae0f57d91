/*
 * Supplies copying, member descriptions and the validity check for a rule made of a name, a port
 * range and instructions. The two match parts are marked as sort keys and the instructions are
 * not, in line with the rule's order.
 */
#include "ssh2/tallowin/model/DnsNameConnectRule.h"

#include "ssh2/tallowin/model/RuleMemberDescription.h"

DnsNameConnectRule::DnsNameConnectRule(const DnsNameConnectRule& other) : MatchRule(other)
{
    *this = other;
}

DnsNameConnectRule::~DnsNameConnectRule() = default;

DnsNameConnectRule& DnsNameConnectRule::operator=(const DnsNameConnectRule& other)
{
    CopyParts(other);
    return *this;
}

void DnsNameConnectRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(InlinePart(u"dnsNameRule", &m_dnsNameRule, u"DNS name rule",
                                  u"The target DNS name that a connection attempt must have, or that its target IP "
                                  u"address must resolve to, for the rule to match.")));
    map.Insert(SortKey(InlinePart(u"portRangeRule", &m_portRangeRule, u"Port range rule",
                                  u"The target ports that a connection attempt must have for the rule to match.")));
    map.Insert(InlinePart(u"instr", &m_instr, u"Instructions",
                          u"What is done with a connection attempt whose target name and port match."));
}

bool DnsNameConnectRule::IsValid(ErrorInfo& errors) const
{
    // Evaluation stops at the first part that fails, so errors holds no text from the parts after
    // it.
    return m_instr.IsValid(errors) && m_dnsNameRule.HasValidName() && m_portRangeRule.IsValid(errors);
}
