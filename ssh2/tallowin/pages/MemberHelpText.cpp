// The texts of a member's row: its caption and the help text of its help box.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/evaluator/EnumInfo.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/CodePageText.h"

namespace {

// Builds the texts shown in a member's row. ComposeMemberHelp starts from the member's help text,
// appends the default value that DefaultText renders by member kind, then at most one sentence
// about its key flags. An empty string from a helper means there is nothing to show, and the
// matching paragraph is left out.
std::u16string Quoted(const std::u16string& text)
{
    return text.empty() ? std::u16string() : u"\"" + text + u"\"";
}

// Goes from value to name to caption and falls back to the name when the caption is missing or
// empty. A value the enumeration does not know gives an empty text, so the help shows no default
// line.
std::u16string EnumCaption(const MemberInfo& member, DWORD value)
{
    std::u16string name, caption;
    if (!member.m_enumInfo || !member.m_enumInfo->FindByValue(value, name))
        return {};
    if (!member.m_enumInfo->FindCaption(name, caption) || caption.empty())
        caption = name;
    return caption;
}

std::u16string DefaultText(const MemberInfo& member)
{
    switch (member.m_kind) {
    case KindBool:
        return member.m_boolDefault ? u"true" : u"false";
    case KindWord32:
        return DecimalText(member.m_word32Default);
    case KindByte:
        return DecimalText(member.m_byteDefault);
    case KindIpAddress:
        return IpAddressToWideString(member.m_word32Default);
    case KindWord32Enum:
        return EnumCaption(member, member.m_word32Default);
    case KindByteEnum:
        return EnumCaption(member, member.m_byteDefault);
    case KindWideString:
        return Quoted(member.m_wideDefault);
    case KindNarrowString:
        return Quoted(BytesToWide(member.m_narrowDefault.data(), static_cast<DWORD>(member.m_narrowDefault.size()),
                                  member.m_codePage));
    case KindBufferString:
        return Quoted(BytesToWide(member.m_bufferDefault.c_str(), member.m_bufferDefault.size(), member.m_codePage));
    // The quotes are added here without Quoted, so an empty binary default still appears as a pair
    // of quotes, while an empty string default drops the whole paragraph.
    case KindBinaryString:
        return u"\"" +
               HexEncodeBytes(reinterpret_cast<const BYTE*>(member.m_narrowDefault.data()),
                              static_cast<DWORD>(member.m_narrowDefault.size())) +
               u"\"";
    case KindCryptString:
        // A fixed text, so the help box never shows anything taken from the member's secret value.
        return u"(empty)";
    default:
        return {};
    }
}

} // namespace

std::string MemberCaptionText(const MemberInfo& member)
{
    return WideAnsi(member.CaptionOrName());
}

std::u16string ComposeMemberHelp(const MemberInfo& member)
{
    if (member.m_help.empty())
        return {};
    std::u16string help = member.m_help;
    const std::u16string defaultText = DefaultText(member);
    if (!defaultText.empty())
        help += u"\n\nDefault value: " + defaultText;
    // The case with both flags must come first, since either single-flag test would also match it.
    if (member.m_sortOrder && member.m_unique)
        help += u"\n\nThis field is part of sort order as well as a unique constraint for this entry.";
    else if (member.m_sortOrder)
        help += u"\n\nThis field is part of sort order for this entry.";
    else if (member.m_unique)
        help += u"\n\nThis field is part of a unique constraint for this entry.";
    return help;
}
