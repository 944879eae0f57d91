#include "ssh2/tallowin/model/ListenRule.h"

#include "ssh2/tallowin/model/RecordCopy.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"
#include "ssh2/tallowin/model/RuleParts.h"

ListenRule::ListenRule(const ListenRule& other) : MemberMapEvaluator(other)
{
    *this = other;
}

ListenRule::~ListenRule() = default;

ListenRule& ListenRule::operator=(const ListenRule& other)
{
    RecordCopy(*this, other)
        .Part(m_ipRule, other.m_ipRule)
        .Part(m_portRangeRule, other.m_portRangeRule)
        .Part(m_instr, other.m_instr);
    return *this;
}

void ListenRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(InlinePart(u"ipRule", &m_ipRule, u"IP rule",
                                  u"The interface address, with its significant bits, that a listening request "
                                  u"must name to match.")));
    map.Insert(SortKey(InlinePart(u"portRangeRule", &m_portRangeRule, u"Port range rule",
                                  u"The ports, both ends inclusive, that the requested port must fall in.")));
    map.Insert(InlinePart(u"instr", &m_instr, u"Instructions", u"What is done with a listening request that matches."));
}

int ListenRule::CompareSortOrder(const ListenRule& a, const ListenRule& b)
{
    const int byAddress = IpRule::CompareMasked(a.m_ipRule, b.m_ipRule);
    return byAddress != 0 ? byAddress : PortRangeRule::CompareSortOrder(a.m_portRangeRule, b.m_portRangeRule);
}

template <class Context, class Self>
DWORD ListenRule::Code(Context& context, Self& self, const char* trail)
{
    return RuleParts<Context>(context, trail).Code(self.m_ipRule).Code(self.m_portRangeRule).Code(self.m_instr).Result();
}

DWORD ListenRule::Encode(EncodeContext& context) const
{
    return Code(context, *this, "called from ListenRule::Encode()");
}

DWORD ListenRule::Decode(DecodeContext& context)
{
    return Code(context, *this, "called from ListenRule::Decode()");
}

bool ListenRule::IsValid(ErrorInfo& errors) const
{
    return m_instr.m_acceptRules.IsValid(errors) && m_ipRule.IsValid(errors) && m_portRangeRule.IsValid(errors);
}
