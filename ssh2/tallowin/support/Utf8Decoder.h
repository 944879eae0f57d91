// Strict UTF-8 decoder fed one byte at a time: accepts exactly the well-formed sequences of
// the Unicode Standard (no overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <cstdint>

class Utf8Decoder {
public:
    enum class Result { Refused, Incomplete, Complete };

    // On Complete, codePoint holds the decoded character. After Refused the decoder is reset.
    Result Feed(unsigned char byte, std::uint32_t& codePoint);
    bool InSequence() const { return m_pending != 0; }

private:
    std::uint32_t m_pending = 0;      // continuation bytes still expected
    std::uint32_t m_bits = 0;         // bits gathered so far
    unsigned char m_low = 0x80;       // allowed range of the next continuation byte
    unsigned char m_high = 0xBF;
};
