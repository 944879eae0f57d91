// UTF-8, the one decoder and encoder of the suite. Decoding accepts exactly the well-formed byte
// sequences of the Unicode Standard: no overlong forms, no encoded surrogates, nothing above
// U+10FFFF. What becomes of the bytes that are not well-formed is the caller's rule: a whole text is
// decoded by one of the rules of MalformedUtf8; the incremental decoder reports each refused byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr char32_t kUtf8Replacement = 0xFFFD;

// Fed one byte at a time, as bytes arrive.
class Utf8Decoder {
public:
    enum class Result { Refused, Incomplete, Complete };

    // On Complete, codePoint holds the decoded character. Refused: the byte neither starts nor
    // continues a well-formed sequence; the decoder is reset, and a byte refused after the start of
    // a sequence may start the next one.
    Result AcceptByte(unsigned char byte, char32_t& codePoint);
    bool InSequence() const { return m_pending != 0; }

private:
    unsigned m_pending = 0;      // continuation bytes still expected
    char32_t m_bits = 0;         // bits gathered so far
    unsigned char m_low = 0x80;  // allowed range of the next continuation byte
    unsigned char m_high = 0xBF;
};

enum class Utf8Status { Complete, Incomplete, Malformed };

struct Utf8Char {
    Utf8Status status;
    // Complete: the sequence's bytes; Incomplete: all the bytes given, which start a sequence that
    // they end too soon; Malformed: the maximal ill-formed subpart (at least one byte).
    std::size_t length;
    char32_t codePoint; // U+FFFD unless Complete
};

// The character at the start of the count bytes (count >= 1).
Utf8Char DecodeUtf8Char(const unsigned char* bytes, std::size_t count);

// What a whole-text decode does with bytes that are not well-formed.
enum class MalformedUtf8 {
    ReplaceSubpart,  // each maximal ill-formed subpart, and a sequence the text cuts off, is one U+FFFD
    ReplaceEachByte, // each byte that starts no well-formed sequence is one U+FFFD
    Refuse,          // the text is refused
};

// Hands each character of the text to sink(char32_t) in order. False, after the characters before
// it, at the first byte that is not well-formed when the rule refuses it.
template <class Sink>
bool DecodeUtf8(std::string_view text, MalformedUtf8 rule, Sink&& sink)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char decoded = DecodeUtf8Char(bytes + at, text.size() - at);
        const bool wellFormed = decoded.status == Utf8Status::Complete;
        if (!wellFormed && rule == MalformedUtf8::Refuse)
            return false;
        sink(decoded.codePoint);
        at += !wellFormed && rule == MalformedUtf8::ReplaceEachByte ? 1 : decoded.length;
    }
    return true;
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

} // namespace platform
