/*
 * Gives a port range its defaults, order, stored form and check. The lowest port passed at
 * construction is the initial portFrom, the lower bound in the description and the bound that
 * IsValid applies. Decode makes no range test of its own, so IsValid has to be called before a
 * decoded range is relied on.
 */
#include "ssh2/tallowin/model/PortRangeRule.h"

#include "ssh2/tallowin/model/MemberDescription.h"
#include "ssh2/tallowin/model/RecordCoding.h"
#include "ssh2/tallowin/model/RuleMemberDescription.h"

PortRangeRule::PortRangeRule(DWORD minPort) : m_minPort(minPort), m_portFrom(minPort) {}

PortRangeRule::PortRangeRule(const PortRangeRule& other) : MemberMapEvaluator(other), m_minPort(other.m_minPort)
{
    *this = other;
}

PortRangeRule::~PortRangeRule() = default;

PortRangeRule& PortRangeRule::operator=(const PortRangeRule& other)
{
    m_allocFailure = other.m_allocFailure;
    // The bound moves with the data: a range built with lowest port 1 accepts port 0 after it is
    // assigned one built with 0.
    m_minPort = other.m_minPort;
    m_portFrom = other.m_portFrom;
    m_portTo = other.m_portTo;
    return *this;
}

void PortRangeRule::DescribeMembers(MemberMap& map)
{
    map.Insert(SortKey(WithRange(MemberInfo(u"portFrom", &m_portFrom, m_minPort)
                                     .SetCaption(u"Port from")
                                     .SetHelp(u"The first port of the range, inclusive."),
                                 m_minPort, 65535)));
    map.Insert(SortKey(WithRange(MemberInfo(u"portTo", &m_portTo, DWORD{65535})
                                     .SetCaption(u"Port to")
                                     .SetHelp(u"The last port of the range, inclusive; not below the first."),
                                 m_minPort, 65535)));
}

namespace {
int CompareUnsigned(DWORD a, DWORD b)
{
    // Compares instead of subtracting, because an unsigned difference wraps: 0 - 1 would give
    // 4294967295.
    return a < b ? -1 : a > b ? 1 : 0;
}
} // namespace

int PortRangeRule::CompareSortOrder(const PortRangeRule& a, const PortRangeRule& b)
{
    const int byFrom = CompareUnsigned(a.m_portFrom, b.m_portFrom);
    // With equal first ports the last port decides, so 80 to 90 comes before 80 to 443.
    return byFrom != 0 ? byFrom : CompareUnsigned(a.m_portTo, b.m_portTo);
}

DWORD PortRangeRule::Encode(EncodeContext& context) const
{
    return RecordEncoder(context, "PortRangeRule")
        .Word32(m_portFrom, "m_portFrom")
        .Word32(m_portTo, "m_portTo")
        .Result();
}

DWORD PortRangeRule::Decode(DecodeContext& context)
{
    return RecordDecoder(context, "PortRangeRule")
        .Word32(m_portFrom, "m_portFrom")
        .Word32(m_portTo, "m_portTo")
        .Result();
}

bool PortRangeRule::IsValid(ErrorInfo& errors) const
{
    const auto inRange = [this](DWORD port) { return port >= m_minPort && port <= 65535; };
    if (!inRange(m_portFrom))
        return ReportInvalid(errors, "PortRangeRule", "invalid low limit value");
    if (!inRange(m_portTo))
        return ReportInvalid(errors, "PortRangeRule", "invalid high limit value");
    // Each end can pass alone while the pair is wrong: 2000 to 1000 is refused here, and 1000 to
    // 1000 is a valid range of one port.
    if (m_portTo < m_portFrom)
        return ReportInvalid(errors, "PortRangeRule", "high limit is less than low limit");
    return true;
}
