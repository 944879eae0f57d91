// Page flags of member descriptions shared by the share, logon-command, group and account records.
#pragma once

#include "ssh2/tallowin/evaluator/FieldValidator.h"
#include "ssh2/tallowin/evaluator/MemberInfo.h"

#include <windows.h>

#include <string>

// The option word of a text member whose control gets a chooser button.
enum BrowseOption : DWORD { BrowseFile = 1, BrowseFolder = 2 };

// Part of the element's sort order only.
inline MemberInfo& InSortOrder(MemberInfo& member)
{
    member.m_sortOrder = 1;
    return member;
}

// Refuses an empty text ("This field cannot be left empty") where the value is checked finally: when
// its control is left, at OK, and in an instruction that would change it.
inline MemberInfo& NonEmpty(MemberInfo& member)
{
    member.m_validator = ValidatorRef::Create(new NonEmptyValidator());
    return member;
}

// Refuses an empty text only while the member's condition holds.
inline MemberInfo& NonEmptyWhileEnabled(MemberInfo& member)
{
    FieldValidator* whenEnabled = new ConditionalValidator();
    whenEnabled->m_alternative.reset(new NonEmptyValidator());
    member.m_validator = ValidatorRef::Create(whenEnabled);
    return member;
}
