/*
 * Measures, attaches and evaluates enable conditions; a member without a chain counts as in use.
 */
#include "ssh2/tallowin/model/MemberConditions.h"

DWORD WideTextLength(const void* text)
{
    // Surrogate pairs count as two, so one emoji gives 2.
    return static_cast<DWORD>(static_cast<const std::u16string*>(text)->size());
}

MemberInfo& WhenEnabled(MemberInfo& member, MemberCondition* head)
{
    return head ? member.SetCondition(head) : member;
}

bool MemberInUse(const MemberInfo& member)
{
    const MemberCondition* head = member.m_condition.Get();
    return head == nullptr || head->EvaluateChain(member);
}
