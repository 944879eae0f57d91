// Code page 65001: UTF-8 as Windows reads it. Overlong forms, encoded surrogates and values above U+10FFFF
// are invalid; each maximal invalid subsequence (and a truncated sequence at the end) becomes one U+FFFD.
#include "kernel/codepage_registry.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct LeadRule {
    BYTE first, last;    // lead byte range
    std::size_t trails;  // continuation bytes that follow
    BYTE secondLow, secondHigh; // allowed range of the first continuation byte
};

// The well-formed sequences of the Unicode standard, by lead byte.
constexpr LeadRule kLeadRules[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F},
};

const LeadRule* RuleFor(BYTE lead)
{
    for (const auto& rule : kLeadRules)
        if (lead >= rule.first && lead <= rule.last)
            return &rule;
    return nullptr;
}

class Utf8Page final : public CodePage {
public:
    UINT Number() const override { return CP_UTF8; }
    const CodePageInfo& Info() const override { return m_info; }
    bool IsUnicode() const override { return true; }

    DecodedChar Decode(const BYTE* bytes, std::size_t count) const override
    {
        const BYTE lead = bytes[0];
        if (lead < 0x80)
            return {1, lead, true};
        const LeadRule* rule = RuleFor(lead);
        if (!rule)
            return {1, kReplacement, false};
        char32_t value = lead & (0x3F >> rule->trails);
        for (std::size_t i = 1; i <= rule->trails; ++i) {
            if (i >= count)
                return {i, kReplacement, false};
            const BYTE low = i == 1 ? rule->secondLow : 0x80;
            const BYTE high = i == 1 ? rule->secondHigh : 0xBF;
            if (bytes[i] < low || bytes[i] > high)
                return {i, kReplacement, false};
            value = (value << 6) | (bytes[i] & 0x3F);
        }
        return {rule->trails + 1, value, true};
    }

    std::size_t Encode(char32_t codePoint, bool, BYTE* out) const override
    {
        if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
            return 0;
        if (codePoint < 0x80) {
            out[0] = static_cast<BYTE>(codePoint);
            return 1;
        }
        const std::size_t trails = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
        static constexpr BYTE kLeadMarks[] = {0, 0xC0, 0xE0, 0xF0};
        out[0] = static_cast<BYTE>(kLeadMarks[trails] | (codePoint >> (6 * trails)));
        for (std::size_t i = 1; i <= trails; ++i)
            out[i] = static_cast<BYTE>(0x80 | ((codePoint >> (6 * (trails - i))) & 0x3F));
        return trails + 1;
    }

private:
    CodePageInfo m_info{4, {'?', 0}, {}, 0xFFFD, "UTF-8"};
};

} // namespace

const CodePage& Utf8CodePage()
{
    static const Utf8Page page;
    return page;
}

} // namespace platform
