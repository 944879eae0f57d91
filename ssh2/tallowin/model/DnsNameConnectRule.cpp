#include "ssh2/tallowin/model/DnsNameConnectRule.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

DnsNameConnectRule::DnsNameConnectRule(const DnsNameConnectRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

DnsNameConnectRule::~DnsNameConnectRule() = default;

DnsNameConnectRule& DnsNameConnectRule::operator=(const DnsNameConnectRule& other)
{
    RecordCopy(*this, other)
        .Part(m_dnsNameRule, other.m_dnsNameRule)
        .Part(m_portRangeRule, other.m_portRangeRule)
        .Part(m_instr, other.m_instr);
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

int DnsNameConnectRule::CompareSortOrder(const DnsNameConnectRule& a, const DnsNameConnectRule& b)
{
    const int byName = DnsNameRule::CompareSortOrder(a.m_dnsNameRule, b.m_dnsNameRule);
    return byName != 0 ? byName : PortRangeRule::CompareSortOrder(a.m_portRangeRule, b.m_portRangeRule);
}

template <class Context, class Self>
DWORD DnsNameConnectRule::Code(Context& context, Self& self, const char* trail)
{
    return RuleParts<Context>(context, trail)
        .Code(self.m_dnsNameRule)
        .Code(self.m_portRangeRule)
        .Code(self.m_instr)
        .Result();
}

DWORD DnsNameConnectRule::Encode(EncodeContext& context) const
{
    return Code(context, *this, "called from DnsNameConnectRule::Encode()");
}

DWORD DnsNameConnectRule::Decode(DecodeContext& context)
{
    return Code(context, *this, "called from DnsNameConnectRule::Decode()");
}

bool DnsNameConnectRule::IsValid(ErrorInfo& errors) const
{
    return m_instr.IsValid(errors) && m_dnsNameRule.HasValidName() && m_portRangeRule.IsValid(errors);
}
