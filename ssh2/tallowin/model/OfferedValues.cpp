/*
 * Runs one instruction while a guard object keeps the member's value list empty.
 */
#include "ssh2/tallowin/model/OfferedValues.h"

#include <utility>

namespace {

// Sets the member's value list aside for its lifetime.
class ValueListSetAside {
public:
    explicit ValueListSetAside(MemberInfo& member) : m_member(member), m_values(std::move(member.m_restrictedValues))
    {
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        m_member.m_restrictedValues.clear();
    }
    // Restores the list on an exception too.
    ~ValueListSetAside() { m_member.m_restrictedValues = std::move(m_values); }
    ValueListSetAside(const ValueListSetAside&) = delete;
    ValueListSetAside& operator=(const ValueListSetAside&) = delete;

private:
    MemberInfo& m_member;
    std::u16string m_values;
};

} // namespace

void ProcessWithOfferedValues(MemberMapEvaluator& record, const char16_t* member, const std::u16string& instruction,
                              RootEvaluator& root)
{
    ValueListSetAside aside(record.AccessMemberInfo(member));
    // The qualified call bypasses virtual dispatch, so an override may call this function without
    // recursing.
    record.MemberMapEvaluator::ProcessInstruction(instruction, root);
}
