// EnumInfo: a named enumeration with one primary name per value, any number of alternate names
// and a caption per name. Filled by the constructor of its concrete class, read-only afterwards.
#pragma once

#include "ssh2/tallowin/evaluator/Singleton.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

class ExpressionResult;

class EnumInfo {
public:
    explicit EnumInfo(const std::u16string& typeName) : m_typeName(typeName) {}
    virtual ~EnumInfo() = default;

    // A name already present keeps its first value and caption; an empty caption is the name.
    void AddValue(const std::u16string& name, DWORD value, const std::u16string& caption);
    // A value that already has a primary name keeps it.
    void SetPrimaryName(DWORD value, const std::u16string& name);

    bool FindName(const std::u16string& name, DWORD& value) const;
    bool FindCaption(const std::u16string& name, std::u16string& caption) const;
    bool FindByValue(DWORD value, std::u16string& name) const;
    // The first name, in name order, of a value that may have only alternate names.
    bool FindAnyName(DWORD value, std::u16string& name) const;
    // The primary names in ascending order of value.
    void GetPrimaryNames(std::vector<std::u16string>& names) const;

    // "name (value), ..."; a name not in the type raises EvaluationErr.
    std::u16string DescribeValues(const std::vector<std::u16string>& names) const;
    // The type line, the primary names and the alternate names, each line ended by CR LF.
    std::u16string DescribeType() const;

    const std::u16string& TypeName() const { return m_typeName; }

private:
    std::u16string m_typeName;
    std::map<std::u16string, DWORD> m_values;
    std::map<std::u16string, std::u16string> m_captions;
    std::map<DWORD, std::u16string> m_primaryNames;
};

// A byte enumeration value from a Number with a primary name or a Literal known to the type.
// False, storing nothing, for anything else, and for values that do not fit a byte.
bool EnumByteFromResult(const ExpressionResult& result, BYTE& value, const EnumInfo& info);

// The type of every boolean member: "false" 0 and "true" 1, both primary.
class BooleanEnumInfo : public EnumInfo, public virtual Singleton<BooleanEnumInfo> {
public:
    BooleanEnumInfo();
    // The process's instance.
    static const BooleanEnumInfo& Instance();
};
