/*
 * Resets a record's values, compares them with their defaults, lists its columns and keeps its
 * page state, all from one member map. GetMemberMap builds that map on first use, and the other
 * methods walk its index or display order, entering nested records through the Evaluator
 * interface. Work on the windows themselves goes to the installed EvaluatorWindows. Windows must
 * be destroyed before the page state is reset, because a reset only forgets the handles.
 */
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include "ssh2/tallowin/support/CodePageText.h"
#include "foundation/CryptBlock.h"
#include "ssh2/tallowin/evaluator/EvaluatorWindows.h"

// The map cannot be built here: DescribeMembers is pure virtual and the derived record's fields do
// not exist yet.
MemberMapEvaluator::MemberMapEvaluator()
{
    ResetPageState();
}

// The source's descriptors point at the source's fields, so taking over its map would make this
// record edit the other one.
MemberMapEvaluator::MemberMapEvaluator(const MemberMapEvaluator&) : Evaluator()
{
    ResetPageState();
}

MemberMapEvaluator::~MemberMapEvaluator() = default;

MemberMap& MemberMapEvaluator::GetMemberMap()
{
    if (!m_memberMap) {
        // The map is in place before DescribeMembers runs, so a call back into GetMemberMap from
        // there gets the map being filled instead of starting over.
        m_memberMap = std::make_unique<MemberMap>();
        DescribeMembers(*m_memberMap);
    }
    return *m_memberMap;
}

MemberMap& MemberMapEvaluator::Members() const
{
    // The cast lets const methods trigger the first build.
    return const_cast<MemberMapEvaluator*>(this)->GetMemberMap();
}

MemberInfo& MemberMapEvaluator::AccessMemberInfo(const std::u16string& name)
{
    if (MemberInfo* member = GetMemberMap().Find(name))
        return *member;
    const std::u16string message =
        u"MemberMapEvaluator::AccessMemberInfo(): no member named '" + name + u"' could be found";
    throw WException(widestring(message.data(), static_cast<DWORD>(message.size())));
}

std::u16string MemberMapEvaluator::TypeName() const
{
    return u"nested type";
}

std::u16string MemberMapEvaluator::Summary() const
{
    return std::u16string();
}

namespace {
void ResetMember(MemberInfo& member, bool deep)
{
    // The field pointer that is set decides, not the kind. Enumerations and IP addresses thus
    // share the m_word32 branch, and binary strings the m_narrow one. Validators are not consulted
    // for defaults.
    if (member.m_bool)
        *member.m_bool = member.m_boolDefault;
    else if (member.m_word32)
        *member.m_word32 = member.m_word32Default;
    else if (member.m_byte)
        *member.m_byte = member.m_byteDefault;
    else if (member.m_wide)
        *member.m_wide = member.m_wideDefault;
    else if (member.m_narrow)
        *member.m_narrow = member.m_narrowDefault;
    else if (member.m_buffer) {
        if (member.m_buffer->af_ == 0)
            *member.m_buffer = member.m_bufferDefault;
    } else if (member.m_crypt)
        member.m_crypt->encrypted.resize(0);
    else if (member.m_nested && deep)
        member.m_nested->SetDefaults(true);
}
} // namespace

void MemberMapEvaluator::SetDefaults(bool deep)
{
    for (auto& [name, member] : GetMemberMap().Index())
        ResetMember(member, deep);
}

bool MemberMapEvaluator::IsDefault() const
{
    for (const auto& [name, member] : Members().Index())
        if (!member.IsDefault())
            return false;
    return true;
}

void MemberMapEvaluator::OnMembersChanged() {}

void MemberMapEvaluator::ResetPageState()
{
    Evaluator::ResetWindowState();
    m_inlinePages.clear();
    m_helpToggles.clear();
    m_nestedLinks.clear();
    m_separators.clear();
    m_enumCombos.clear();
    m_allHelpLink = nullptr;
    // The brush is only forgotten here, so its owner must have deleted it before.
    m_backgroundBrush = nullptr;
    m_scrollOffset = 0;
    m_contentBottom = 0;
    m_labelWidth = 0;
    m_confirmWarning = nullptr;
    m_allHelpExpanded = false;
    m_resetDescendants = false;
}

void MemberMapEvaluator::ResetWindowState()
{
    Evaluator::ResetWindowState();
    ResetPageState();
}

void MemberMapEvaluator::DestroyWindowState()
{
    // This has to come first, while the handles are still known.
    InstalledEvaluatorWindows().DestroyWindowState(*this);  // deletes the background brush
    ResetWindowState();
}

void MemberMapEvaluator::RefreshControls(INT mode)
{
    if (mode == 0) {
        InstalledEvaluatorWindows().RefreshControls(*this, mode);
        return;
    }
    // Only this record's own values are reset here; the loop decides for each nested record.
    SetDefaults(false);
    for (auto& [name, member] : GetMemberMap().Index()) {
        if (!member.m_nested)
            continue;
        if (member.m_nested->HasOwnWindow())
            member.m_nested->SetDefaults(true);
        else if (mode == 2 || member.m_inline)
            // Mode 1 resets inline records with this page; records with pages of their own are left alone.
            member.m_nested->RefreshControls(mode);
    }
    // The controls reload last, when the defaults are in the fields.
    InstalledEvaluatorWindows().RefreshControls(*this, mode);
}

void MemberMapEvaluator::CollectMemberColumns(ColumnTexts& paths, ColumnTexts& captions, const std::string& prefix)
{
    // The two lists change places between these methods and have the same type, so the compiler
    // would not notice a mix-up.
    ListColumns(captions, paths, prefix);
}

void MemberMapEvaluator::ListColumns(ColumnTexts& titles, ColumnTexts& expressions, const std::string& prefix)
{
    for (const MemberMap::OrderEntry& entry : GetMemberMap().Order()) {
        MemberInfo* member = entry.separator ? nullptr : GetMemberMap().Find(entry.name);
        if (!member)
            continue;
        const std::string name = WideToStdString(member->m_name, GetACP());
        // The prefix "proxy" and the name "port" give "proxy.port"; with an empty prefix the path
        // is just "port".
        const std::string path = prefix.empty() ? name : prefix + "." + name;
        if (member->IsPrimitive()) {
            // Both lists grow together, so a title and its path share one index.
            expressions.push_back(path);
            titles.push_back(WideToStdString(member->CaptionOrName(), GetACP()));
        } else if (member->m_nested && member->m_nested->IsMemberMap()) {
            member->m_nested->CollectMemberColumns(expressions, titles, path);
        }
    }
}

bool MemberMapEvaluator::IsMemberMap() const { return true; }

bool MemberMapEvaluator::HasSubPages() const
{
    for (const auto& [name, member] : Members().Index()) {
        if (!member.m_nested)
            continue;
        // An inline record has no page of its own and counts only through the records inside it.
        // Any other nested record counts unless it opens in its own window.
        if (member.m_inline ? member.m_nested->HasSubPages() : !member.m_nested->HasOwnWindow())
            return true;
    }
    return false;
}

bool MemberMapEvaluator::HasHelpText() const
{
    for (const auto& [name, member] : Members().Index()) {
        if (!member.m_help.empty())
            return true;
        // Help of a nested record counts only when that record is inline.
        if (member.m_inline && member.m_nested && member.m_nested->HasHelpText())
            return true;
    }
    return false;
}
