// Validators of member values, in chains: a chain holds when (its head or its alternative) and
// its next chain hold. "final" is false while a value is still being typed. A failing check
// writes its message into the error text; validators raise nothing.
#pragma once

#include "foundation/RefPtr.h"

#include <windows.h>

#include <memory>
#include <string>

class MemberInfo;

class FieldValidator {
public:
    FieldValidator() = default;
    FieldValidator(const FieldValidator&) = delete;
    FieldValidator& operator=(const FieldValidator&) = delete;
    virtual ~FieldValidator() = default;

    virtual bool CheckString(const MemberInfo& member, bool final, const std::string& value, std::u16string& error);
    virtual bool CheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                                 std::u16string& error);
    virtual bool CheckWord32(const MemberInfo& member, bool final, DWORD value, std::u16string& error);
    virtual bool CheckBool(const MemberInfo& member, bool final, BYTE value, std::u16string& error);

    // The chain from this validator for one value kind.
    bool ChainCheckString(const MemberInfo& member, bool final, const std::string& value, std::u16string& error);
    bool ChainCheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                              std::u16string& error);
    bool ChainCheckWord32(const MemberInfo& member, bool final, DWORD value, std::u16string& error);
    bool ChainCheckBool(const MemberInfo& member, bool final, BYTE value, std::u16string& error);

    std::unique_ptr<FieldValidator> m_alternative;
    std::unique_ptr<FieldValidator> m_next;

private:
    template <class Check>
    bool ChainCheck(std::u16string& error, Check check);
};

// A shared reference to the head of a validator chain.
class ValidatorRef : public RefPtr<FieldValidator> {
public:
    ValidatorRef() = default;
    // Takes ownership of a new chain.
    static ValidatorRef Create(FieldValidator* chain) { return ValidatorRef(chain); }

private:
    explicit ValidatorRef(FieldValidator* chain) : RefPtr<FieldValidator>(chain) {}
};

class RangeValidator : public FieldValidator {
public:
    RangeValidator(DWORD minimum, DWORD maximum) : m_minimum(minimum), m_maximum(maximum) {}
    bool CheckWord32(const MemberInfo& member, bool final, DWORD value, std::u16string& error) override;

    // "The value must be between <min> and <max>." (a maximum from 1000000 on in 0x%08x form).
    static std::u16string RangeMessage(DWORD minimum, DWORD maximum);

private:
    DWORD m_minimum;
    DWORD m_maximum;
};

class DnsNameValidator : public FieldValidator {
public:
    explicit DnsNameValidator(DWORD flags) : m_flags(flags) {}
    bool CheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                         std::u16string& error) override;

private:
    DWORD m_flags;
};

class NonEmptyValidator : public FieldValidator {
public:
    bool CheckString(const MemberInfo& member, bool final, const std::string& value, std::u16string& error) override;
    bool CheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                         std::u16string& error) override;
};

// Fails, without a message, while the member's condition holds; used with an alternative.
class ConditionalValidator : public FieldValidator {
public:
    bool CheckString(const MemberInfo& member, bool final, const std::string& value, std::u16string& error) override;
    bool CheckWideString(const MemberInfo& member, bool final, const std::u16string& value,
                         std::u16string& error) override;
    bool CheckWord32(const MemberInfo& member, bool final, DWORD value, std::u16string& error) override;
    bool CheckBool(const MemberInfo& member, bool final, BYTE value, std::u16string& error) override;

private:
    static bool ConditionAbsent(const MemberInfo& member);
};
