#include "ssh2/tallowin/model/IpAcceptRule.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

IpAcceptRule::IpAcceptRule(const IpAcceptRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

IpAcceptRule::~IpAcceptRule() = default;

IpAcceptRule& IpAcceptRule::operator=(const IpAcceptRule& other)
{
    RecordCopy(*this, other).Part(m_ipRule, other.m_ipRule).Part(m_instr, other.m_instr);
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

int IpAcceptRule::CompareSortOrder(const IpAcceptRule& a, const IpAcceptRule& b)
{
    return IpRule::CompareMasked(a.m_ipRule, b.m_ipRule);
}

template <class Context, class Self>
DWORD IpAcceptRule::Code(Context& context, Self& self, const char* trail)
{
    return RuleParts<Context>(context, trail).Code(self.m_ipRule).Code(self.m_instr).Result();
}

DWORD IpAcceptRule::Encode(EncodeContext& context) const
{
    return Code(context, *this, "called from IpAcceptRule::Encode()");
}

DWORD IpAcceptRule::Decode(DecodeContext& context)
{
    return Code(context, *this, "called from IpAcceptRule::Decode()");
}

bool IpAcceptRule::IsValid(ErrorInfo& errors) const
{
    return m_ipRule.IsValid(errors);
}
