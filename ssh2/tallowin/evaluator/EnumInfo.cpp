/*
 * Holds an enumeration in three maps: name to value, name to caption, and value to primary name.
 * AddValue fills the first two together and SetPrimaryName the third, so a concrete constructor
 * calls both for a primary name, as BooleanEnumInfo does. The Find methods return false and leave
 * their output untouched on a miss. The describing methods and EnumByteFromResult are built on
 * these lookups.
 */
#include "ssh2/tallowin/evaluator/EnumInfo.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

void EnumInfo::AddValue(const std::u16string& name, DWORD value, const std::u16string& caption)
{
    // emplace is what lets the first entry win in both maps; assigning through the index operator
    // would let a later duplicate replace it.
    m_values.emplace(name, value);
    m_captions.emplace(name, caption.empty() ? name : caption);
}

void EnumInfo::SetPrimaryName(DWORD value, const std::u16string& name)
{
    m_primaryNames.emplace(value, name);
}

bool EnumInfo::FindName(const std::u16string& name, DWORD& value) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return false;
    value = found->second;
    return true;
}

bool EnumInfo::FindCaption(const std::u16string& name, std::u16string& caption) const
{
    const auto found = m_captions.find(name);
    if (found == m_captions.end())
        return false;
    caption = found->second;
    return true;
}

bool EnumInfo::FindByValue(DWORD value, std::u16string& name) const
{
    const auto found = m_primaryNames.find(value);
    if (found == m_primaryNames.end())
        return false;
    name = found->second;
    return true;
}

bool EnumInfo::FindAnyName(DWORD value, std::u16string& name) const
{
    // The map is sorted by name, not by value, so this has to scan, and the first match is the
    // lowest name in order.
    for (const auto& [candidate, candidateValue] : m_values)
        if (candidateValue == value) {
            name = candidate;
            return true;
        }
    return false;
}

void EnumInfo::GetPrimaryNames(std::vector<std::u16string>& names) const
{
    names.clear();
    for (const auto& [value, name] : m_primaryNames)
        names.push_back(name);
}

std::u16string EnumInfo::DescribeValues(const std::vector<std::u16string>& names) const
{
    std::u16string text;
    for (const std::u16string& name : names) {
        DWORD value = 0;
        // Values come from the name map, so a primary name that was set without AddValue raises
        // here.
        if (!FindName(name, value))
            RaiseEvaluationErr(u"EnumInfo::DescribeValues() - unrecognized value name");
        if (!text.empty())
            text += u", ";
        // For the boolean type the result is "false (0), true (1)".
        text += name + u" (" + DecimalText(value) + u")";
    }
    return text;
}

std::u16string EnumInfo::DescribeType() const
{
    std::vector<std::u16string> primary;
    GetPrimaryNames(primary);
    std::vector<std::u16string> alternate;
    for (const auto& [name, value] : m_values) {
        // A name is an alternate one when its value has no primary name or a different one. If
        // "yes" were added with value 1 beside the primary "true", it would be listed here.
        const auto found = m_primaryNames.find(value);
        if (found == m_primaryNames.end() || found->second != name)
            alternate.push_back(name);
    }
    std::u16string text = m_typeName + u" enumeration type:\r\n";
    if (!primary.empty())
        text += u"  " + DescribeValues(primary) + u"\r\n";
    else if (!alternate.empty())
        text += u"  (no primary names)\r\n";
    else
        text += u"  (no primary names or alternate names)\r\n";
    if (!alternate.empty())
        text += u"  Alternate names: " + DescribeValues(alternate) + u"\r\n";
    return text;
}

bool EnumByteFromResult(const ExpressionResult& result, BYTE& value, const EnumInfo& info)
{
    DWORD found = 0;
    std::u16string name;
    // A number is accepted only if its value has a primary name, while a literal may be any known
    // name. A number that fails the lookup reaches the next branch, is no literal, and is refused.
    if (result.type == ExpressionResult::Number && info.FindByValue(result.value, name))
        found = result.value;
    else if (result.type != ExpressionResult::Literal || !info.FindName(result.text, found))
        return false;
    // Enumeration values are DWORDs. Without this check 256 would be cut to 0 and stored as a
    // different value.
    if (found > 0xFF)
        return false;
    value = static_cast<BYTE>(found);
    return true;
}

BooleanEnumInfo::BooleanEnumInfo() : EnumInfo(u"Boolean")
{
    AddValue(u"false", 0, u"");
    SetPrimaryName(0, u"false");
    AddValue(u"true", 1, u"");
    SetPrimaryName(1, u"true");
}

const BooleanEnumInfo& BooleanEnumInfo::Instance()
{
    // Built on the first call; the language guarantees a single initialization even when several
    // threads arrive at once.
    static const BooleanEnumInfo instance;
    return instance;
}
