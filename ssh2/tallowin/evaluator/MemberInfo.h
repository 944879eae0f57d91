// MemberInfo: the descriptor of one member of a settings record (name, kind, the field it points
// at, default, code page or enumeration, validators, condition, caption and help). MemberMap
// keeps a record's descriptors in display order, with separators, and by name. Fields pointed to
// belong to the record; a descriptor owns its texts and defaults and shares its validator chain
// and condition with its copies.
#pragma once

#include "DuDarLib/DuDarString.h"
#include "foundation/RefPtr.h"
#include "ssh2/tallowin/evaluator/FieldValidator.h"

#include <windows.h>

#include <list>
#include <map>
#include <memory>
#include <string>

class CryptBlock;
class EnumInfo;
class Evaluator;
class MemberInfo;

// A chain of predicates over other fields of a record; it holds when every element holds. member
// is the description the chain is attached to; no element reads it.
class MemberCondition {
public:
    MemberCondition() = default;
    MemberCondition(const MemberCondition&) = delete;
    MemberCondition& operator=(const MemberCondition&) = delete;
    virtual ~MemberCondition() = default;

    // This element's test; the base holds.
    virtual bool Check(const MemberInfo&) const { return true; }
    // This element's Check, then the rest of the chain's.
    bool EvaluateChain(const MemberInfo& member) const
    {
        return Check(member) && (!m_next || m_next->EvaluateChain(member));
    }

    std::unique_ptr<MemberCondition> m_next;
};

// An element that holds while a field equals a value.
template <class Field>
class FieldEqualsCondition : public MemberCondition {
public:
    FieldEqualsCondition(const Field* field, Field value) : m_field(field), m_value(value) {}

    bool Check(const MemberInfo&) const override { return *m_field == m_value; }

private:
    const Field* m_field;
    Field m_value;
};

enum MemberKind : INT {
    KindNone = 0,
    KindBool = 1,
    KindWord32 = 2,
    KindWord32Enum = 3,
    KindIpAddress = 4,
    KindByte = 5,
    KindByteEnum = 6,
    KindWideString = 7,
    KindNarrowString = 8,
    KindBufferString = 9,
    KindCryptString = 10,
    KindBinaryString = 11,
    KindNested = 12,
};

class MemberInfo {
public:
    MemberInfo();
    MemberInfo(const std::u16string& name, bool* field, bool defaultValue);  // kind 1
    MemberInfo(const std::u16string& name, DWORD* field, DWORD defaultValue);  // kind 2
    MemberInfo(const std::u16string& name, BYTE* field, BYTE defaultValue);  // kind 5
    MemberInfo(const std::u16string& name, BYTE* field, BYTE defaultValue, const EnumInfo* info);  // kind 6
    MemberInfo(const std::u16string& name, std::u16string* field, const std::u16string& defaultValue);  // kind 7
    MemberInfo(const std::u16string& name, DuDarString* field, const DuDarString& defaultValue, UINT codePage);
    MemberInfo(const std::u16string& name, Evaluator* nested);  // kind 12

    MemberInfo& SetCondition(MemberCondition* condition);  // takes ownership of a new chain
    MemberInfo& SetCaption(const std::u16string& caption);
    MemberInfo& SetHelp(const std::u16string& help);
    MemberInfo& SetOptions(DWORD options);
    MemberInfo& UpdateInlineFlag();

    bool IsPrimitive() const { return m_kind >= KindBool && m_kind <= KindBinaryString; }
    bool IsDefault() const;
    // The caption, or the name when there is none.
    const std::u16string& CaptionOrName() const { return m_caption.empty() ? m_name : m_caption; }

    std::u16string m_name;
    INT m_kind = KindNone;
    bool* m_bool = nullptr;
    bool m_boolDefault = false;
    DWORD* m_word32 = nullptr;
    DWORD m_word32Default = 0;
    BYTE* m_byte = nullptr;
    BYTE m_byteDefault = 0;
    std::u16string* m_wide = nullptr;
    std::u16string m_wideDefault;
    std::string* m_narrow = nullptr;
    std::string m_narrowDefault;
    DuDarString* m_buffer = nullptr;
    DuDarString m_bufferDefault;
    CryptBlock* m_crypt = nullptr;
    Evaluator* m_nested = nullptr;
    bool m_inline = false;
    const EnumInfo* m_enumInfo = nullptr;
    UINT m_codePage = 0;
    ValidatorRef m_validator;
    RefPtr<MemberCondition> m_condition;
    std::u16string m_restrictedValues;
    std::u16string m_caption;
    std::u16string m_help;
    DWORD m_options = 0;
    BYTE m_sortOrder = 0;
    BYTE m_unique = 0;
    // The member's windows on its record's page (null until the page is built).
    HWND m_helpButton = nullptr;
    HWND m_helpBox = nullptr;
    HWND m_label = nullptr;
    HWND m_control = nullptr;
    HWND m_extraControl = nullptr;  // the browse link of a file or folder member, the summary of a nested one
    class ValueListCombo* m_valueList = nullptr;
};

class MemberMap {
public:
    struct OrderEntry {
        INT separator;  // 1 for a separator, 0 for a member
        std::u16string name;
    };

    // A name already in the index keeps its first descriptor (the order list names it twice).
    void Insert(const MemberInfo& member);
    void InsertSeparator();

    // The member's descriptor, or null.
    MemberInfo* Find(const std::u16string& name);

    const std::list<OrderEntry>& Order() const { return m_order; }
    std::map<std::u16string, MemberInfo>& Index() { return m_index; }

private:
    std::list<OrderEntry> m_order;
    std::map<std::u16string, MemberInfo> m_index;
};
