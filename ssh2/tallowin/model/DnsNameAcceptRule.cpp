#include "ssh2/tallowin/model/DnsNameAcceptRule.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

DnsNameAcceptRule::DnsNameAcceptRule(const DnsNameAcceptRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

DnsNameAcceptRule::~DnsNameAcceptRule() = default;

DnsNameAcceptRule& DnsNameAcceptRule::operator=(const DnsNameAcceptRule& other)
{
    RecordCopy(*this, other).Part(m_dnsNameRule, other.m_dnsNameRule).Part(m_instr, other.m_instr);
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

int DnsNameAcceptRule::CompareSortOrder(const DnsNameAcceptRule& a, const DnsNameAcceptRule& b)
{
    return DnsNameRule::CompareSortOrder(a.m_dnsNameRule, b.m_dnsNameRule);
}

template <class Context, class Self>
DWORD DnsNameAcceptRule::Code(Context& context, Self& self, const char* trail)
{
    return RuleParts<Context>(context, trail).Code(self.m_dnsNameRule).Code(self.m_instr).Result();
}

DWORD DnsNameAcceptRule::Encode(EncodeContext& context) const
{
    return Code(context, *this, "called from DnsNameAcceptRule::Encode()");
}

DWORD DnsNameAcceptRule::Decode(DecodeContext& context)
{
    return Code(context, *this, "called from DnsNameAcceptRule::Decode()");
}

bool DnsNameAcceptRule::IsValid(ErrorInfo&) const
{
    return m_dnsNameRule.HasValidName();
}
