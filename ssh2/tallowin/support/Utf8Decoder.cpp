/*
 * Decodes UTF-8 as a small state machine that keeps a partial character between calls. A lead byte
 * sets the number of continuation bytes and the range of the first one; later bytes add six bits
 * each. codePoint is written only on Complete.
 */
#include "ssh2/tallowin/support/Utf8Decoder.h"

namespace {

struct LeadByte {
    unsigned char first, last;        // lead-byte range
    std::uint32_t continuations;
    unsigned char low, high;          // range of the first continuation byte
};

// Table 3-7 of the Unicode Standard, well-formed UTF-8 byte sequences.
const LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF},
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F},
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF},
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F},
};

} // namespace

Utf8Decoder::Result Utf8Decoder::Feed(unsigned char byte, std::uint32_t& codePoint)
{
    if (m_pending == 0) {
        if (byte < 0x80) {
            codePoint = byte;
            return Result::Complete;
        }
        for (const LeadByte& lead : kLeadBytes) {
            if (byte >= lead.first && byte <= lead.last) {
                m_pending = lead.continuations;
                // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3
                // continuations. E2 82 AC runs 0x2, 0x82, 0x20AC.
                m_bits = byte & (0x3F >> lead.continuations);
                m_low = lead.low;
                m_high = lead.high;
                return Result::Incomplete;
            }
        }
        // Reached by 80 to C1 and F5 to FF, which cannot start a character.
        return Result::Refused;
    }
    // The refused byte is consumed, not tried as a new lead byte; a caller wanting that must feed
    // it again.
    if (byte < m_low || byte > m_high) {
        *this = Utf8Decoder();
        return Result::Refused;
    }
    m_bits = (m_bits << 6) | (byte & 0x3F);
    // Only the first continuation byte has a narrowed range, so the full one is restored for the
    // rest.
    m_low = 0x80;
    m_high = 0xBF;
    if (--m_pending != 0)
        return Result::Incomplete;
    codePoint = m_bits;
    return Result::Complete;
}
