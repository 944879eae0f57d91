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

// Refuses an empty text ("This field cannot be left empty") unless the member already holds it: a
// record's empty default, or a name left empty while it was not in use, then types back as the
// "*" answer writes it, while clearing a name is still refused.
class HeldOrNonEmptyValidator : public NonEmptyValidator {
public:
    bool CheckString(const MemberInfo& member, bool final, const std::string& value, std::u16string& error) override;
    bool CheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                         std::u16string& error) override;
};

// Refuses an empty text, as HeldOrNonEmptyValidator does.
inline MemberInfo& NonEmpty(MemberInfo& member)
{
    member.m_validator = ValidatorRef::Create(new HeldOrNonEmptyValidator());
    return member;
}

// Refuses an empty text only while the member's condition holds.
inline MemberInfo& NonEmptyWhileEnabled(MemberInfo& member)
{
    FieldValidator* whenEnabled = new ConditionalValidator();
    whenEnabled->m_alternative.reset(new HeldOrNonEmptyValidator());
    member.m_validator = ValidatorRef::Create(whenEnabled);
    return member;
}
