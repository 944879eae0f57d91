/*
 * Checks a host name by feeding it unit by unit through a small state machine. ValidateUnits
 * bounds the length, passes each unit to AcceptChar and ends with IsCompleteName. AcceptChar turns
 * units into code points, through the UTF-8 decoder where needed, and ClassifyChar moves m_state
 * by the table. State and decoder position persist between calls, so a checker serves one name,
 * fed in order.
 */
#include "foundation/DnsNameChecker.h"

#include "codec/Utf16.h"

namespace {

// The values index the rows of kTransitions, so both must keep the same order.
enum CharClass { LabelChar, Hyphen, Asterisk, Dot, Other, ClassCount };

constexpr std::int32_t Refuse = -1;
using S = DnsNameChecker::State;

// New state by character class and current state (Start, AfterDot, AfterLabelChar,
// AfterHyphen, AfterWildcard). The asterisk row also needs DnsAllowWildcard.
const std::int32_t kTransitions[ClassCount][5] = {
    /* LabelChar */ {S::AfterLabelChar, S::AfterLabelChar, S::AfterLabelChar, S::AfterLabelChar, Refuse},
    /* Hyphen    */ {Refuse, Refuse, S::AfterHyphen, S::AfterHyphen, Refuse},
    /* Asterisk  */ {S::AfterWildcard, Refuse, Refuse, Refuse, Refuse},
    /* Dot       */ {Refuse, Refuse, S::AfterDot, Refuse, S::AfterDot},
    /* Other     */ {Refuse, Refuse, Refuse, Refuse, Refuse},
};

// Takes non-ASCII as label characters without looking at the flags; AcceptChar refuses them
// earlier when DnsAllowNonAscii is missing.
CharClass Classify(std::uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c > 0x7F)
        return LabelChar;
    switch (c) {
    case '-': return Hyphen;
    case '*': return Asterisk;
    case '.': return Dot;
    default: return Other;
    }
}

template <class Unit>
bool ValidateUnits(std::uint32_t flags, DnsNameChecker::Input input, const Unit* units, std::uint32_t count)
{
    if (count > kDnsNameMaxUnits)
        return false;
    DnsNameChecker checker(flags, input);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!checker.AcceptChar(units[i]))
            return false;
    }
    return checker.IsCompleteName();
}

} // namespace

bool DnsNameChecker::ClassifyChar(std::uint32_t codePoint)
{
    const CharClass kind = Classify(codePoint);
    if (kind == Asterisk && !(m_flags & DnsAllowWildcard))
        return false;
    // "a-.b" goes Start, AfterLabelChar, AfterHyphen and is refused at the dot; "*.a" goes
    // AfterWildcard, AfterDot, AfterLabelChar.
    const std::int32_t next = kTransitions[kind][m_state];
    if (next == Refuse)
        return false;
    m_state = next;
    return true;
}

bool DnsNameChecker::AcceptChar(std::uint32_t unit)
{
    if (!(m_flags & DnsAllowNonAscii))
        return unit <= 0x7F && ClassifyChar(unit);
    if (m_input == Input::Wide) {
        // Surrogates are refused singly, so a wide name cannot hold characters above U+FFFF.
        return !codec::IsSurrogate(unit) && unit <= codec::kLastCodePoint && ClassifyChar(unit);
    }
    if (unit > 0xFF)
        return false;  // not a byte: refused rather than cut to its low eight bits
    char32_t codePoint = 0;
    switch (m_utf8.AcceptByte(static_cast<unsigned char>(unit), codePoint)) {
    case codec::Utf8Decoder::Result::Refused:
    case codec::Utf8Decoder::Result::Malformed: return false;
    case codec::Utf8Decoder::Result::Incomplete: return true;
    case codec::Utf8Decoder::Result::Complete: return ClassifyChar(codePoint);
    }
    return false;
}

bool DnsNameChecker::IsCompleteName() const
{
    if (m_flags & DnsPrefixOnly)
        return true;
    // In mid-sequence m_state still describes the character before, so "a" plus a lone lead byte
    // would otherwise pass.
    if (m_utf8.InSequence())
        return false;
    // Refuses an empty name, a trailing dot and a trailing hyphen; "*" alone passes.
    return m_state == AfterLabelChar || m_state == AfterWildcard;
}

bool ValidateDnsName(std::uint32_t flags, const WCHAR* text, std::uint32_t count)
{
    return ValidateUnits(flags, DnsNameChecker::Input::Wide, text, count);
}

bool ValidateDnsNameUtf8(std::uint32_t flags, const unsigned char* bytes, std::uint32_t count)
{
    return ValidateUnits(flags, DnsNameChecker::Input::Utf8, bytes, count);
}
