/*
 * Helpers that add a validator, a kind or key marks to a MemberInfo and return it, so that calls
 * can be nested.
 */
#include "ssh2/tallowin/model/MemberDescription.h"

MemberInfo& WithRange(MemberInfo& member, DWORD minimum, DWORD maximum)
{
    member.m_validator = ValidatorRef::Create(new RangeValidator(minimum, maximum));
    return member;
}

MemberInfo IpAddressMember(const std::u16string& name, DWORD* field, DWORD defaultValue)
{
    MemberInfo member(name, field, defaultValue);
    // A DWORD field does not show that it holds an address, so the kind is set here.
    member.m_kind = KindIpAddress;
    return member;
}

MemberInfo& SortAndUniqueKey(MemberInfo& member)
{
    member.m_sortOrder = 1;
    member.m_unique = 1;
    return member;
}
