#include "codec/Utf8.h"

#include "codec/Utf16.h"

#include <span>

namespace codec {
namespace {

struct LeadByte {
    unsigned char first, last; // lead-byte range
    unsigned continuations;
    unsigned char low, high;   // range of the first continuation byte
};

// The well-formed UTF-8 byte sequences of the Unicode Standard, by lead byte; a byte in no row
// (80-C1, F5-FF) starts none.
constexpr LeadByte kWellFormedLeads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xE0, 2, 0xA0, 0xBF}, // excludes overlong three-byte forms
    {0xE1, 0xEC, 2, 0x80, 0xBF},
    {0xED, 0xED, 2, 0x80, 0x9F}, // excludes the surrogates D800-DFFF
    {0xEE, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF0, 3, 0x90, 0xBF}, // excludes overlong four-byte forms
    {0xF1, 0xF3, 3, 0x80, 0xBF},
    {0xF4, 0xF4, 3, 0x80, 0x8F}, // excludes values above U+10FFFF
};

constexpr LeadByte kLenientLeads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF},
    {0xE0, 0xEF, 2, 0x80, 0xBF},
    {0xF0, 0xF7, 3, 0x80, 0xBF},
};

// The smallest code point of a well-formed sequence by its continuation count; a frame of more
// than three is never well-formed.
constexpr char32_t kSmallestOfLength[] = {0, 0x80, 0x800, 0x10000};
constexpr unsigned kMostContinuations = 3;

// The lead row of a byte; continuations 0 when it starts no sequence of more than one byte.
LeadByte LeadOf(unsigned char byte, Utf8Sequences sequences)
{
    if (sequences == Utf8Sequences::LeadFramed)
        return {byte, byte, Utf8AnnouncedTrails(byte), 0x80, 0xBF};
    const std::span<const LeadByte> rows =
        sequences == Utf8Sequences::Lenient ? std::span<const LeadByte>(kLenientLeads) : kWellFormedLeads;
    for (const LeadByte& lead : rows)
        if (byte >= lead.first && byte <= lead.last)
            return lead;
    return {byte, byte, 0, 0, 0};
}

bool IsWellFormedFrame(char32_t codePoint, unsigned continuations)
{
    return continuations <= kMostContinuations && codePoint >= kSmallestOfLength[continuations] &&
           codePoint <= kLastCodePoint && !IsSurrogate(codePoint);
}

} // namespace

Utf8Decoder::Result Utf8Decoder::AcceptByte(unsigned char byte, char32_t& codePoint)
{
    if (m_pending == 0) {
        if (byte < 0x80) {
            codePoint = byte;
            return Result::Complete;
        }
        const LeadByte lead = LeadOf(byte, m_sequences);
        if (lead.continuations == 0)
            return Result::Refused;
        m_pending = m_trails = lead.continuations;
        m_bits = byte & (0x3F >> lead.continuations);
        m_low = lead.low;
        m_high = lead.high;
        return Result::Incomplete;
    }
    if (byte < m_low || byte > m_high) {
        *this = Utf8Decoder(m_sequences);
        return Result::Refused;
    }
    m_bits = (m_bits << 6) | (byte & 0x3F); // may wrap in a long frame, which is malformed anyway
    m_low = 0x80;
    m_high = 0xBF;
    if (--m_pending != 0)
        return Result::Incomplete;
    if (m_sequences == Utf8Sequences::LeadFramed && !IsWellFormedFrame(m_bits, m_trails))
        return Result::Malformed;
    codePoint = m_bits;
    return Result::Complete;
}

Utf8Char DecodeUtf8Char(const unsigned char* bytes, std::size_t count, Utf8Sequences sequences)
{
    Utf8Decoder decoder(sequences);
    char32_t codePoint = 0;
    for (std::size_t i = 0; i < count; ++i) {
        switch (decoder.AcceptByte(bytes[i], codePoint)) {
        case Utf8Decoder::Result::Complete:
            return {Utf8Status::Complete, i + 1, codePoint};
        case Utf8Decoder::Result::Malformed:
            return {Utf8Status::Malformed, i + 1, kUtf8Replacement};
        case Utf8Decoder::Result::Refused: // the bytes before the refused one, or the lead alone
            return {Utf8Status::Malformed, i == 0 ? 1 : i, kUtf8Replacement};
        case Utf8Decoder::Result::Incomplete:
            break;
        }
    }
    return {Utf8Status::Incomplete, count, kUtf8Replacement};
}

std::size_t EncodeUtf8(char32_t codePoint, unsigned char* out)
{
    if (codePoint > kLastCodePoint)
        return 0;
    if (codePoint < 0x80) {
        out[0] = static_cast<unsigned char>(codePoint);
        return 1;
    }
    const std::size_t trails = codePoint < 0x800 ? 1 : codePoint < kFirstSupplementary ? 2 : 3;
    static constexpr unsigned char kLeadMarks[] = {0, 0xC0, 0xE0, 0xF0};
    out[0] = static_cast<unsigned char>(kLeadMarks[trails] | (codePoint >> (6 * trails)));
    for (std::size_t i = 1; i <= trails; ++i)
        out[i] = static_cast<unsigned char>(0x80 | ((codePoint >> (6 * (trails - i))) & 0x3F));
    return trails + 1;
}

} // namespace codec
