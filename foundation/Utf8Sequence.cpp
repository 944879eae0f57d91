// Decoder of well-formed UTF-8, after the table of well-formed byte sequences of the Unicode Standard.
#include "foundation/Utf8Sequence.h"

namespace {

struct LeadRange {
    unsigned char first, last;           // lead bytes of this row
    unsigned char trails;                // continuation bytes that follow
    unsigned char secondMin, secondMax;  // allowed range of the byte after the lead
    unsigned char leadMask;              // payload bits of the lead byte
};

// Rows in byte order; a lead byte in no row is malformed (80-C1, F5-FF).
constexpr LeadRange LeadRanges[] = {
    {0x00, 0x7F, 0, 0x00, 0x00, 0x7F},
    {0xC2, 0xDF, 1, 0x80, 0xBF, 0x1F},
    {0xE0, 0xE0, 2, 0xA0, 0xBF, 0x0F},  // excludes overlong three-byte forms
    {0xE1, 0xEC, 2, 0x80, 0xBF, 0x0F},
    {0xED, 0xED, 2, 0x80, 0x9F, 0x0F},  // excludes the surrogates D800-DFFF
    {0xEE, 0xEF, 2, 0x80, 0xBF, 0x0F},
    {0xF0, 0xF0, 3, 0x90, 0xBF, 0x07},  // excludes overlong four-byte forms
    {0xF1, 0xF3, 3, 0x80, 0xBF, 0x07},
    {0xF4, 0xF4, 3, 0x80, 0x8F, 0x07},  // excludes values above U+10FFFF
};

const LeadRange* FindLeadRange(unsigned char lead)
{
    for (const LeadRange& range : LeadRanges)
        if (lead >= range.first && lead <= range.last)
            return &range;
    return nullptr;
}

bool IsContinuation(unsigned char byte, unsigned char min, unsigned char max)
{
    return byte >= min && byte <= max;
}

} // namespace

bool DecodeUtf8Char(const char* text, size_t length, size_t& at, char32_t& codePoint)
{
    if (at >= length)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text) + at;
    const LeadRange* range = FindLeadRange(bytes[0]);
    if (range == nullptr || length - at <= range->trails)
        return false;
    char32_t value = bytes[0] & range->leadMask;
    for (unsigned k = 1; k <= range->trails; ++k) {
        const bool second = k == 1;
        if (!IsContinuation(bytes[k], second ? range->secondMin : 0x80, second ? range->secondMax : 0xBF))
            return false;
        value = (value << 6) | (bytes[k] & 0x3F);
    }
    codePoint = value;
    at += 1 + range->trails;
    return true;
}
