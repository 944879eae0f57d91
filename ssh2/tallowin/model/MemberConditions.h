// The enable conditions that records attach to their member descriptions: each tests another
// member of the same record object, read each time it is checked, and owns the next condition of
// its chain. A chain holds when every condition in it holds; while it holds the member is in use
// (its controls enabled, and WhenEnabled validators apply). Conditions never gate instructions.
//
// Chains are built back to front with the Make* functions, which return null when memory runs
// out: a null next condition shortens the chain, and a null head leaves the member without one.
#pragma once

#include "ssh2/tallowin/evaluator/MemberInfo.h"

#include <windows.h>

#include <new>
#include <string>

// True while the member's value, read as one unsigned byte, equals (or, with Equal false,
// differs from) the constant. T is the type of the constant as the record states it.
template <class T, bool Equal>
class MemberByteCondition : public MemberCondition {
public:
    MemberByteCondition(const void* member, T constant, MemberCondition* next)
        : m_member(static_cast<const BYTE*>(member)), m_constant(constant)
    {
        m_next.reset(next);
    }

    bool Check(const MemberInfo&) const override { return (DWORD(*m_member) == DWORD(m_constant)) == Equal; }

private:
    const BYTE* m_member;
    T m_constant;
};

template <class T>
using MemberEqualsCondition = MemberByteCondition<T, true>;
template <class T>
using MemberNotEqualsCondition = MemberByteCondition<T, false>;

// True while a getter's value for a member object is greater (unsigned) than the constant.
class MemberGetterGreaterCondition : public MemberCondition {
public:
    using Getter = DWORD (*)(const void* member);

    MemberGetterGreaterCondition(const void* member, Getter getter, DWORD constant, MemberCondition* next)
        : m_member(member), m_getter(getter), m_constant(constant)
    {
        m_next.reset(next);
    }

    bool Check(const MemberInfo&) const override { return m_getter(m_member) > m_constant; }

private:
    const void* m_member;
    Getter m_getter;
    DWORD m_constant;
};

// The getter in use: the length of a wide text in code units.
DWORD WideTextLength(const void* text);

// A new Condition in front of next; null, with next deleted, when it cannot be allocated.
template <class Condition, class... Args>
MemberCondition* MakeCondition(MemberCondition* next, Args... args)
{
    MemberCondition* head = new (std::nothrow) Condition(args..., next);
    if (!head)
        delete next;
    return head;
}

template <class T>
MemberCondition* MakeEquals(const void* member, T constant, MemberCondition* next = nullptr)
{
    return MakeCondition<MemberEqualsCondition<T>>(next, member, constant);
}

template <class T>
MemberCondition* MakeNotEquals(const void* member, T constant, MemberCondition* next = nullptr)
{
    return MakeCondition<MemberNotEqualsCondition<T>>(next, member, constant);
}

inline MemberCondition* MakeGetterGreater(const void* member, MemberGetterGreaterCondition::Getter getter,
                                          DWORD constant, MemberCondition* next = nullptr)
{
    return MakeCondition<MemberGetterGreaterCondition>(next, member, getter, constant);
}

// Attaches a chain to a description; a null head leaves the description without a condition.
MemberInfo& WhenEnabled(MemberInfo& member, MemberCondition* head);

// True when the member has no condition or its chain holds.
bool MemberInUse(const MemberInfo& member);
