/*
 * Supplies the accept rule's copying, member descriptions and validity check. Its DNS name is the
 * sort key and must be valid, while the instructions take no part in either.
 */
#include "ssh2/tallowin/model/DnsNameAcceptRule.h"

#include "ssh2/tallowin/model/RuleMemberDescription.h"

// The base constructor leaves the name and the instructions at their defaults; the assignment then
// fills them in.
DnsNameAcceptRule::DnsNameAcceptRule(const DnsNameAcceptRule& other) : MatchRule(other)
{
    *this = other;
}

DnsNameAcceptRule::~DnsNameAcceptRule() = default;

DnsNameAcceptRule& DnsNameAcceptRule::operator=(const DnsNameAcceptRule& other)
{
    CopyParts(other);
    return *this;
}

void DnsNameAcceptRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(InlinePart(u"dnsNameRule", &m_dnsNameRule, u"DNS name rule",
                                  u"The DNS name that the origin address of a connection attempt must resolve to "
                                  u"for the attempt to match.")));
    map.Insert(InlinePart(u"instr", &m_instr, u"Instructions",
                          u"What is done with a connection attempt whose origin matches."));
}

bool DnsNameAcceptRule::IsValid(ErrorInfo&) const
{
    return m_dnsNameRule.HasValidName();
}
