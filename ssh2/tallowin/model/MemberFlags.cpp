/*
 * Accepts a text equal to the one the member already holds, even an empty one, and leaves other
 * texts to NonEmptyValidator.
 */
#include "ssh2/tallowin/model/MemberFlags.h"

bool HeldOrNonEmptyValidator::CheckString(const MemberInfo& member, bool final, const std::string& value,
                                          std::u16string& error)
{
    // The null test guards the dereference; without a narrow text the base check decides.
    return (member.m_narrow && *member.m_narrow == value) ||
           NonEmptyValidator::CheckString(member, final, value, error);
}

bool HeldOrNonEmptyValidator::CheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                                              std::u16string& error)
{
    return (member.m_wide && *member.m_wide == value) ||
           NonEmptyValidator::CheckWideString(member, final, value, error);
}
