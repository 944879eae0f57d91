/*
 * Describes the members of a settings record and keeps them in a map. A MemberInfo ties a name to
 * the address of a live field and the default for it, so IsDefault reads the field's current value
 * at each call. The setters return the object itself, which lets a description be built in one
 * expression and then handed to MemberMap::Insert. The map keeps display order and lookup by name
 * in two separate containers.
 */
#include "ssh2/tallowin/evaluator/MemberInfo.h"

#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "foundation/CryptBlock.h"

#include <algorithm>

MemberInfo::MemberInfo() = default;

// Each field constructor stores the address, not the value, so the field must outlive this
// description and its copies.
MemberInfo::MemberInfo(const std::u16string& name, bool* field, bool defaultValue)
    : m_name(name), m_kind(KindBool), m_bool(field), m_boolDefault(defaultValue)
{
}

MemberInfo::MemberInfo(const std::u16string& name, DWORD* field, DWORD defaultValue)
    : m_name(name), m_kind(KindWord32), m_word32(field), m_word32Default(defaultValue)
{
}

MemberInfo::MemberInfo(const std::u16string& name, BYTE* field, BYTE defaultValue)
    : m_name(name), m_kind(KindByte), m_byte(field), m_byteDefault(defaultValue)
{
}

MemberInfo::MemberInfo(const std::u16string& name, BYTE* field, BYTE defaultValue, const EnumInfo* info)
    : m_name(name), m_kind(KindByteEnum), m_byte(field), m_byteDefault(defaultValue), m_enumInfo(info)
{
}

MemberInfo::MemberInfo(const std::u16string& name, std::u16string* field, const std::u16string& defaultValue)
    : m_name(name), m_kind(KindWideString), m_wide(field), m_wideDefault(defaultValue)
{
}

MemberInfo::MemberInfo(const std::u16string& name, DuDarString* field, const DuDarString& defaultValue,
                       UINT codePage)
    : m_name(name), m_kind(KindBufferString), m_buffer(field), m_codePage(codePage)
{
    // A default with a nonzero af_ passes on that field alone and none of its characters.
    if (defaultValue.af_ != 0)
        m_bufferDefault.af_ = defaultValue.af_;
    else
        m_bufferDefault = defaultValue;
}

MemberInfo::MemberInfo(const std::u16string& name, Evaluator* nested)
    : m_name(name), m_kind(KindNested), m_nested(nested)
{
}

MemberInfo& MemberInfo::SetCondition(MemberCondition* condition)
{
    // The raw pointer goes straight into a reference holder, which replaces any earlier condition.
    m_condition = RefPtr<MemberCondition>(condition);
    return *this;
}

MemberInfo& MemberInfo::SetCaption(const std::u16string& caption)
{
    m_caption = caption;
    return *this;
}

MemberInfo& MemberInfo::SetHelp(const std::u16string& help)
{
    m_help = help;
    return *this;
}

MemberInfo& MemberInfo::SetOptions(DWORD options)
{
    m_options = options;
    return *this;
}

MemberInfo& MemberInfo::UpdateInlineFlag()
{
    // The answer is stored, not asked for again, and IsMemberMap is virtual: call this once the
    // nested object is fully constructed, or the base answer false is recorded.
    m_inline = m_nested != nullptr && m_nested->IsMemberMap();
    return *this;
}

namespace {
bool SameText(const DuDarString& a, const DuDarString& b)
{
    // The sizes are compared first, so the character comparison cannot run past the end of b.
    // Lengths come from size(), so embedded nulls count as characters; af_ is not compared.
    return a.size() == b.size() && std::equal(a.c_str(), a.c_str() + a.size(), b.c_str());
}
} // namespace

// The first pointer that is set decides, which requires the pointers of the other kinds to be
// null. A nested node answers for itself. Plain bytes and enum bytes share m_byte and so the same
// comparison.
bool MemberInfo::IsDefault() const
{
    if (m_nested)
        return m_nested->IsDefault();
    // An encrypted value has no stored default to compare with: it is default when nothing is
    // stored, which is known without decrypting.
    if (m_crypt)
        return m_crypt->encrypted.empty();
    if (m_bool)
        return *m_bool == m_boolDefault;
    if (m_word32)
        return *m_word32 == m_word32Default;
    if (m_byte)
        return *m_byte == m_byteDefault;
    if (m_wide)
        return *m_wide == m_wideDefault;
    if (m_narrow)
        return *m_narrow == m_narrowDefault;
    if (m_buffer)
        return SameText(*m_buffer, m_bufferDefault);
    // With no field bound there is nothing to compare, and the member counts as changed.
    return false;
}

void MemberMap::Insert(const MemberInfo& member)
{
    m_order.push_back({0, member.m_name});
    // The index holds a copy, so later changes to the caller's object do not reach it; use Find to
    // change the stored member. Insert each name once, because m_order gains an entry on every
    // call.
    m_index.emplace(member.m_name, member);
}

void MemberMap::InsertSeparator()
{
    // A separator has flag 1 and no name, and is absent from m_index, so code that walks m_order
    // must test the flag before looking up a name.
    m_order.push_back({1, std::u16string()});
}

// Returns null for an unknown name; otherwise the pointer leads to the map's own entry, which the
// caller may modify but not delete.
MemberInfo* MemberMap::Find(const std::u16string& name)
{
    const auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : &found->second;
}
