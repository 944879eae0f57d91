#include "ssh2/tallowin/model/IpConnectRule.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

IpConnectRule::IpConnectRule(const IpConnectRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

IpConnectRule::~IpConnectRule() = default;

IpConnectRule& IpConnectRule::operator=(const IpConnectRule& other)
{
    RecordCopy(*this, other)
        .Part(m_ipRule, other.m_ipRule)
        .Part(m_portRangeRule, other.m_portRangeRule)
        .Part(m_instr, other.m_instr);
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

int IpConnectRule::CompareSortOrder(const IpConnectRule& a, const IpConnectRule& b)
{
    const int byAddress = IpRule::CompareMasked(a.m_ipRule, b.m_ipRule);
    return byAddress != 0 ? byAddress : PortRangeRule::CompareSortOrder(a.m_portRangeRule, b.m_portRangeRule);
}

template <class Context, class Self>
DWORD IpConnectRule::Code(Context& context, Self& self, const char* trail)
{
    return RuleParts<Context>(context, trail).Code(self.m_ipRule).Code(self.m_portRangeRule).Code(self.m_instr).Result();
}

DWORD IpConnectRule::Encode(EncodeContext& context) const
{
    return Code(context, *this, "called from IpConnectRule::Encode()");
}

DWORD IpConnectRule::Decode(DecodeContext& context)
{
    return Code(context, *this, "called from IpConnectRule::Decode()");
}

bool IpConnectRule::IsValid(ErrorInfo& errors) const
{
    return m_instr.IsValid(errors) && m_ipRule.IsValid(errors) && m_portRangeRule.IsValid(errors);
}
