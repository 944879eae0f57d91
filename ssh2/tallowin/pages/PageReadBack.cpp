// Reading the member controls back into the record: the typed text converted by the member's kind,
// checked by its validator chain (lenient while typing, final on leaving, on a selection and on OK),
// stored, and the record told (OnMembersChanged) so that its derived data follows. A refusal shows an
// "Error" balloon at the control and changes nothing.
#include "ssh2/tallowin/pages/MemberPage.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/support/CodePageText.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cstdint>

namespace {

constexpr char16_t ErrorTitle[] = u"Error";
constexpr DWORD ByteMaximum = 255;
constexpr std::size_t ByteTextLimit = 19;  // the bytes of a byte member's text that are read

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Leading blanks, an optional sign, then decimal digits up to the first other character; no digits
// give 0. The magnitude saturates at limit.
template <class Text>
std::uint64_t ReadDecimal(const Text& text, bool& negative, std::uint64_t limit)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(static_cast<char16_t>(text[i])))
        ++i;
    negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text[i] - '0'), limit);
    return value;
}

// A word32 member's text: above 4294967295 reads as 4294967295; a minus sign negates modulo 2^32.
DWORD ReadWord32Text(const std::u16string& text)
{
    bool negative = false;
    const auto value = static_cast<DWORD>(ReadDecimal(text, negative, 0xFFFFFFFFu));
    return negative ? 0u - value : value;
}

// A byte member's text, read from its first 19 bytes in the ANSI code page as a signed integer.
// The validators see it as an unsigned 32-bit number (so -1 is 4294967295); inRange tells whether it
// is a byte at all.
DWORD ReadByteText(const std::u16string& text, bool& inRange)
{
    std::string ansi = WideAnsi(text);
    ansi.resize(std::min(ansi.size(), ByteTextLimit));
    bool negative = false;
    const std::uint64_t magnitude = ReadDecimal(ansi, negative, 0xFFFFFFFFu);
    inRange = magnitude <= ByteMaximum && (!negative || magnitude == 0);
    const auto value = static_cast<DWORD>(magnitude);
    return negative ? 0u - value : value;
}

FieldValidator* ChainOf(const MemberInfo& member)
{
    return member.m_validator.Get();
}

bool PassesWord32(const MemberInfo& member, bool finalCheck, DWORD value, std::u16string& reason)
{
    FieldValidator* chain = ChainOf(member);
    return !chain || chain->ChainCheckWord32(member, finalCheck, value, reason);
}

bool PassesText(const MemberInfo& member, bool finalCheck, const std::u16string& text, std::u16string& reason)
{
    FieldValidator* chain = ChainOf(member);
    return !chain || chain->ChainCheckWideString(member, finalCheck, text, reason);
}

bool PassesBinary(const MemberInfo& member, bool finalCheck, const std::string& bytes, std::u16string& reason)
{
    FieldValidator* chain = ChainOf(member);
    return !chain || chain->ChainCheckString(member, finalCheck, bytes, reason);
}

enum class Outcome { Stored, Refused, RefusedQuietly };

Outcome StoreByKind(bool finalCheck, MemberInfo& member, const std::u16string& text, std::u16string& reason)
{
    switch (member.m_kind) {
    case KindWord32:
    case KindWord32Enum: {
        const DWORD value = ReadWord32Text(text);
        if (!member.m_word32 || !PassesWord32(member, finalCheck, value, reason))
            return Outcome::Refused;
        *member.m_word32 = value;
        return Outcome::Stored;
    }
    case KindByte:
    case KindByteEnum: {
        bool inRange = false;
        const DWORD value = ReadByteText(text, inRange);
        if (!member.m_byte || !PassesWord32(member, finalCheck, value, reason))
            return Outcome::Refused;
        // A number that is no byte is never cut to its low 8 bits: refused when the control is left,
        // and not stored while it is typed.
        if (!inRange) {
            if (!finalCheck)
                return Outcome::RefusedQuietly;
            reason = RangeValidator::RangeMessage(0, ByteMaximum);
            return Outcome::Refused;
        }
        *member.m_byte = static_cast<BYTE>(value);
        return Outcome::Stored;
    }
    case KindWideString:
        if (!member.m_wide || !PassesText(member, finalCheck, text, reason))
            return Outcome::Refused;
        *member.m_wide = text;
        return Outcome::Stored;
    case KindNarrowString:
        if (!member.m_narrow || !PassesText(member, finalCheck, text, reason))
            return Outcome::Refused;
        *member.m_narrow = WideToStdString(text, member.m_codePage);
        return Outcome::Stored;
    case KindBufferString:
        if (!member.m_buffer || !PassesText(member, finalCheck, text, reason))
            return Outcome::Refused;
        return WideToDuDarString(text, member.m_codePage, *member.m_buffer) == 0 ? Outcome::Stored
                                                                                  : Outcome::RefusedQuietly;
    case KindBinaryString: {
        const std::string bytes = HexDecodeText(text);
        if (!member.m_narrow || !PassesBinary(member, finalCheck, bytes, reason))
            return Outcome::Refused;
        *member.m_narrow = bytes;
        return Outcome::Stored;
    }
    default:
        // Check boxes, addresses, secrets and nested members store through their own paths.
        return Outcome::RefusedQuietly;
    }
}

std::u16string StoredText(const MemberInfo& member)
{
    switch (member.m_kind) {
    case KindWord32:
    case KindWord32Enum:
        return DecimalText(*member.m_word32);
    case KindByte:
    case KindByteEnum:
        return DecimalText(*member.m_byte);
    case KindWideString:
        return *member.m_wide;
    case KindNarrowString:
        return BytesToWide(member.m_narrow->data(), static_cast<DWORD>(member.m_narrow->size()), member.m_codePage);
    case KindBufferString:
        return BytesToWide(member.m_buffer->c_str(), member.m_buffer->size(), member.m_codePage);
    case KindBinaryString:
        return HexEncodeBytes(reinterpret_cast<const BYTE*>(member.m_narrow->data()),
                              static_cast<DWORD>(member.m_narrow->size()));
    default:
        return {};
    }
}

// What the final check of a member reads: the stored value; for a byte member the control's text
// while there is a control, since a number that is no byte is never stored and must still stop OK.
std::u16string CommitText(const MemberInfo& member)
{
    if (member.m_kind == KindByte && member.m_control) {
        cpstring shown(GetACP());
        if (ReadWindowText(member.m_control, shown))
            return BytesToWideAnsi(std::string(shown));
    }
    return StoredText(member);
}

bool HasStoredValue(const MemberInfo& member)
{
    switch (member.m_kind) {
    case KindWord32:
    case KindWord32Enum:
        return member.m_word32;
    case KindByte:
    case KindByteEnum:
        return member.m_byte;
    case KindWideString:
        return member.m_wide;
    case KindNarrowString:
    case KindBinaryString:
        return member.m_narrow;
    case KindBufferString:
        return member.m_buffer;
    default:
        return false;
    }
}

// The final check of one member at its control; addresses and secrets store through their controls.
bool FinalCheck(MemberPage& page, MemberInfo& member)
{
    if (member.m_kind == KindBool && member.m_bool)
        return page.StoreCheckState(true, member, *member.m_bool, member.m_control);
    if (HasStoredValue(member))
        return page.StoreControlText(true, member, CommitText(member), member.m_control);
    return true;
}

} // namespace

bool MemberPage::StoreControlText(bool finalCheck, MemberInfo& member, const std::u16string& text, HWND control)
{
    RootWindow* root = Root();
    if (root)
        root->HideBalloonTip();
    std::u16string reason;
    const Outcome outcome = StoreByKind(finalCheck, member, text, reason);
    if (outcome == Outcome::Stored) {
        m_record.OnMembersChanged();
        return true;
    }
    if (outcome == Outcome::Refused && root)
        root->ShowBalloonTip(control, reason + u" (" + member.CaptionOrName() + u")", ErrorTitle);
    return false;
}

std::u16string MemberPage::StoredValueText(const MemberInfo& member)
{
    return HasStoredValue(member) ? StoredText(member) : std::u16string();
}

bool MemberPage::StoreCheckState(bool finalCheck, MemberInfo& member, bool checked, HWND control)
{
    if (member.m_kind != KindBool || !member.m_bool)
        return true;
    std::u16string reason;
    if (FieldValidator* chain = ChainOf(member);
        chain && !chain->ChainCheckBool(member, finalCheck, checked ? 1 : 0, reason)) {
        if (RootWindow* root = Root())
            root->ShowBalloonTip(control, reason, ErrorTitle);
        return false;
    }
    *member.m_bool = checked;
    m_record.OnMembersChanged();
    return true;
}

bool MemberPage::CommitControls()
{
    MemberMap& map = m_record.GetMemberMap();
    for (const MemberMap::OrderEntry& entry : map.Order()) {
        MemberInfo* member = entry.separator ? nullptr : map.Find(entry.name);
        if (!member)
            continue;
        // A nested page that refuses has pointed the user at its member already.
        if (member->m_kind == KindNested && member->m_nested && !member->m_nested->CommitControls())
            return false;
        if (FinalCheck(*this, *member))
            continue;
        if (RootWindow* root = Root()) {
            if (root->m_navigationTree && m_record.m_treeItem)
                SendMessageA(root->m_navigationTree, TVM_SELECTITEM, TVGN_CARET,
                             reinterpret_cast<LPARAM>(m_record.m_treeItem));
            // The balloon needs the page shown, which the selection has just done.
            FinalCheck(*this, *member);
            root->PositionBalloonTip(member->m_control);
        }
        return false;
    }
    return true;
}
