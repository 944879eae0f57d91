/*
 * Copies, describes and checks a listen rule, whose interface address and port range are marked as
 * sort keys and whose instructions carry the accept rules.
 */
#include "ssh2/tallowin/model/ListenRule.h"

#include "ssh2/tallowin/model/RuleMemberDescription.h"

ListenRule::ListenRule(const ListenRule& other) : MatchRule(other)
{
    *this = other;
}

ListenRule::~ListenRule() = default;

ListenRule& ListenRule::operator=(const ListenRule& other)
{
    CopyParts(other);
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

bool ListenRule::IsValid(ErrorInfo& errors) const
{
    // ListenInstructions declares no test of its own, so its accept rules are tested directly. The
    // first failing part ends the test and is the only one reported.
    return m_instr.m_acceptRules.IsValid(errors) && m_ipRule.IsValid(errors) && m_portRangeRule.IsValid(errors);
}
