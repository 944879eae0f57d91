// UTF-8, the one decoder and encoder of the suite. By default decoding accepts exactly the
// well-formed byte sequences of the Unicode Standard: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF; two other framings of sequences serve readers that need them
// (Utf8Sequences). What becomes of the bytes that are not well-formed is the caller's rule: a whole
// text is decoded by one of the rules of MalformedUtf8; the incremental decoder reports each
// refused byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace codec {

constexpr char32_t kUtf8Replacement = 0xFFFD;

// A byte 80-BF, which only continues a sequence.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The continuation bytes a byte announces by its bit pattern alone: its leading one bits minus one
// for C0-FF (F8-FF announce 4 to 7), else 0.
constexpr unsigned Utf8AnnouncedTrails(unsigned char byte)
{
    unsigned ones = 0;
    for (unsigned mask = 0x80; (byte & mask) != 0; mask >>= 1)
        ++ones;
    return ones >= 2 ? ones - 1 : 0;
}

// Which byte sequences are one character.
enum class Utf8Sequences {
    // The Standard's well-formed sequences; a byte that cannot continue the sequence ends it.
    WellFormed,
    // A byte C0-FF takes the continuation bytes it announces (Utf8AnnouncedTrails) that follow it;
    // the whole frame is one character when it is a well-formed sequence, else it is malformed as a
    // whole. A byte that is no continuation ends the frame early (malformed) and is not part of it.
    LeadFramed,
    // Leads C2-DF, E0-EF and F0-F7 take one, two and three continuation bytes, whatever their value:
    // overlong three- and four-byte forms, encoded surrogates and values up to U+1FFFFF decode.
    // Bytes 80-C1 and F8-FF start nothing.
    Lenient,
};

// Fed one byte at a time, as bytes arrive.
class Utf8Decoder {
public:
    enum class Result {
        Refused,    // the byte neither starts nor continues a sequence; the decoder is reset, and a
                    // byte refused after the start of a sequence may start the next one
        Incomplete, // the byte is taken; more are needed
        Complete,   // the byte ends a character, in codePoint
        Malformed,  // the byte ends a frame that is no character (LeadFramed only)
    };

    explicit Utf8Decoder(Utf8Sequences sequences = Utf8Sequences::WellFormed) : m_sequences(sequences) {}

    Result AcceptByte(unsigned char byte, char32_t& codePoint);
    bool InSequence() const { return m_pending != 0; }

private:
    Utf8Sequences m_sequences;
    unsigned m_pending = 0;      // continuation bytes still expected
    unsigned m_trails = 0;       // continuation bytes of the whole sequence
    char32_t m_bits = 0;         // bits gathered so far
    unsigned char m_low = 0x80;  // allowed range of the next continuation byte
    unsigned char m_high = 0xBF;
};

enum class Utf8Status { Complete, Incomplete, Malformed };

struct Utf8Char {
    Utf8Status status;
    // Complete: the sequence's bytes; Incomplete: all the bytes given, which start a sequence that
    // they end too soon; Malformed: the maximal ill-formed subpart (at least one byte), or with
    // LeadFramed the frame.
    std::size_t length;
    char32_t codePoint; // U+FFFD unless Complete
};

// The character at the start of the count bytes (count >= 1).
Utf8Char DecodeUtf8Char(const unsigned char* bytes, std::size_t count,
                        Utf8Sequences sequences = Utf8Sequences::WellFormed);

// A character below U+10000 from a well-formed sequence of one to three bytes at the start of the
// count bytes, decoded inline for hot loops: the sequence's length, or 0 when the bytes start
// anything else (a four-byte form, or a sequence malformed or cut short: DecodeUtf8Char tells).
inline std::size_t DecodeBmpUtf8Char(const unsigned char* bytes, std::size_t count, char32_t& codePoint)
{
    if (count == 0)
        return 0;
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF && count >= 2 && IsUtf8Continuation(bytes[1])) {
        codePoint = char32_t{lead & 0x1Fu} << 6 | (bytes[1] & 0x3Fu);
        return 2;
    }
    // E0 continues with A0-BF (no overlong form), ED with 80-9F (no surrogate).
    if (lead >= 0xE0 && lead <= 0xEF && count >= 3 && bytes[1] >= (lead == 0xE0 ? 0xA0 : 0x80) &&
        bytes[1] <= (lead == 0xED ? 0x9F : 0xBF) && IsUtf8Continuation(bytes[2])) {
        codePoint = char32_t{lead & 0x0Fu} << 12 | char32_t{bytes[1] & 0x3Fu} << 6 | (bytes[2] & 0x3Fu);
        return 3;
    }
    return 0;
}

// What a whole-text decode does with bytes that are not well-formed.
enum class MalformedUtf8 {
    ReplaceSubpart,  // each maximal ill-formed subpart (or frame), and a sequence the text cuts off, is one U+FFFD
    ReplaceEachByte, // each byte that starts no well-formed sequence is one U+FFFD
    Refuse,          // the text is refused
};

// Hands each character of the text to sink(char32_t) in order. False, after the characters before
// it, at the first byte that is not well-formed when the rule refuses it.
template <class Sink>
bool DecodeUtf8(std::string_view text, Utf8Sequences sequences, MalformedUtf8 rule, Sink&& sink)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char decoded = DecodeUtf8Char(bytes + at, text.size() - at, sequences);
        const bool wellFormed = decoded.status == Utf8Status::Complete;
        if (!wellFormed && rule == MalformedUtf8::Refuse)
            return false;
        sink(decoded.codePoint);
        at += !wellFormed && rule == MalformedUtf8::ReplaceEachByte ? 1 : decoded.length;
    }
    return true;
}

template <class Sink>
bool DecodeUtf8(std::string_view text, MalformedUtf8 rule, Sink&& sink)
{
    return DecodeUtf8(text, Utf8Sequences::WellFormed, rule, sink);
}

// Writes the one to four bytes of a code point up to U+10FFFF (a surrogate too: refusing those is
// the caller's rule) and returns their number; 0 for a larger value.
std::size_t EncodeUtf8(char32_t codePoint, unsigned char* out);

// Appends what EncodeUtf8 writes.
inline void AppendUtf8(char32_t codePoint, std::string& out)
{
    unsigned char bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(codePoint, bytes));
}

} // namespace codec
