/*
 * Checks member values through linked validators and words the error messages. Each ChainCheck
 * method for a value kind wraps the matching virtual check in a lambda and hands it to the
 * ChainCheck template, which walks the alternatives and next links. The checks here that depend on
 * final are lenient while it is false, so an unfinished entry is not rejected as it is typed. The
 * error text has meaning only when a chain returns false.
 */
#include "ssh2/tallowin/evaluator/FieldValidator.h"

#include "ssh2/tallowin/evaluator/MemberInfo.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "foundation/DnsNameChecker.h"

#include <cstdio>

// The base accepts every value, so a validator restricts only the kinds it overrides: a
// RangeValidator in a string chain simply passes.
bool FieldValidator::CheckString(const MemberInfo&, bool, const std::string&, std::u16string&) { return true; }
bool FieldValidator::CheckWideString(const MemberInfo&, bool, const std::u16string&, std::u16string&) { return true; }
bool FieldValidator::CheckWord32(const MemberInfo&, bool, DWORD, std::u16string&) { return true; }
bool FieldValidator::CheckBool(const MemberInfo&, bool, BYTE, std::u16string&) { return true; }

// Evaluates (this or alternative) and next. The alternative is walked as a chain of its own, with
// its own next links, before this validator's next link is tried. Example: a ConditionalValidator
// with RangeValidator(1, 10) as alternative, given the final value 20, fails with the range
// message while the member's condition holds; without the condition it passes and the range is
// never looked at.
template <class Check>
bool FieldValidator::ChainCheck(std::u16string& error, Check check)
{
    if (!check(*this)) {
        if (!m_alternative)
            return false;
        // Drops the message of the failed head, so that it neither survives a passing alternative
        // nor stands in for the alternative's own failure. This works because the lambda writes to
        // the same string.
        error.clear();
        if (!m_alternative->ChainCheck(error, check))
            return false;
    }
    // Reached whether the head or its alternative passed; the first failing link ends the walk,
    // and its message stays.
    return !m_next || m_next->ChainCheck(error, check);
}

bool FieldValidator::ChainCheckString(const MemberInfo& member, bool final, const std::string& value,
                                      std::u16string& error)
{
    return ChainCheck(error, [&](FieldValidator& v) { return v.CheckString(member, final, value, error); });
}

bool FieldValidator::ChainCheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                                          std::u16string& error)
{
    return ChainCheck(error, [&](FieldValidator& v) { return v.CheckWideString(member, final, value, error); });
}

bool FieldValidator::ChainCheckWord32(const MemberInfo& member, bool final, DWORD value, std::u16string& error)
{
    return ChainCheck(error, [&](FieldValidator& v) { return v.CheckWord32(member, final, value, error); });
}

bool FieldValidator::ChainCheckBool(const MemberInfo& member, bool final, BYTE value, std::u16string& error)
{
    return ChainCheck(error, [&](FieldValidator& v) { return v.CheckBool(member, final, value, error); });
}

std::u16string RangeValidator::RangeMessage(DWORD minimum, DWORD maximum)
{
    std::u16string maximumText = DecimalText(maximum);
    // Only the maximum changes form: 65535 stays decimal, while 4294967295 becomes 0xffffffff.
    if (maximum >= 1000000) {
        // Room for "0x", eight digits and the terminating null: 11 characters.
        char hex[11];
        std::snprintf(hex, sizeof hex, "0x%08x", maximum);
        maximumText = Widen(hex);
    }
    return u"The value must be between " + DecimalText(minimum) + u" and " + maximumText + u".";
}

bool RangeValidator::CheckWord32(const MemberInfo&, bool final, DWORD value, std::u16string& error)
{
    // Both limits are inclusive. A number being typed is let through, since with a minimum of 10
    // the first digit of 15 would already fail.
    if (!final || (m_minimum <= value && value <= m_maximum))
        return true;
    error = RangeMessage(m_minimum, m_maximum);
    return false;
}

bool DnsNameValidator::CheckWideString(const MemberInfo&, bool final, const std::u16string& value,
                                       std::u16string& error)
{
    // The prefix flag is forced on during typing and off for the final check, whatever m_flags
    // says about it, so a half-typed name can pass but must be complete in the end.
    const DWORD flags = final ? m_flags & ~DWORD(DnsPrefixOnly) : m_flags | DnsPrefixOnly;
    if (ValidateDnsName(flags, value.data(), static_cast<std::uint32_t>(value.size())))
        return true;
    error = u"Data consists of unacceptable characters or is in an invalid format for a DNS name.";
    return false;
}

namespace {
bool NonEmpty(bool final, bool empty, std::u16string& error)
{
    // An empty field is accepted during typing, so the user can clear it before entering a new
    // value.
    if (!final || !empty)
        return true;
    error = u"This field cannot be left empty";
    return false;
}
} // namespace

bool NonEmptyValidator::CheckString(const MemberInfo&, bool final, const std::string& value, std::u16string& error)
{
    return NonEmpty(final, value.empty(), error);
}

bool NonEmptyValidator::CheckWideString(const MemberInfo&, bool final, const std::u16string& value,
                                        std::u16string& error)
{
    return NonEmpty(final, value.empty(), error);
}

// A member without a condition counts as condition absent, so the validator passes and its
// alternative is not consulted.
bool ConditionalValidator::ConditionAbsent(const MemberInfo& member)
{
    const MemberCondition* condition = member.m_condition.Get();
    return condition == nullptr || !condition->EvaluateChain(member);
}

bool ConditionalValidator::CheckString(const MemberInfo& member, bool, const std::string&, std::u16string&)
{
    return ConditionAbsent(member);
}

bool ConditionalValidator::CheckWideString(const MemberInfo& member, bool, const std::u16string&, std::u16string&)
{
    return ConditionAbsent(member);
}

bool ConditionalValidator::CheckWord32(const MemberInfo& member, bool, DWORD, std::u16string&)
{
    return ConditionAbsent(member);
}

bool ConditionalValidator::CheckBool(const MemberInfo& member, bool, BYTE, std::u16string&)
{
    return ConditionAbsent(member);
}
