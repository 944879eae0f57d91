// DuDarString: a narrow zero-terminated string on datavect<char> that never raises.
// s_ counts the terminating zero: an empty string has s_ = 0 and stores no terminator; a string of
// n characters has s_ = n + 1. The text may hold any bytes, zero bytes included.
#pragma once

#include "DuDarLib/datavect.h"

class DuDarString : public datavect<char> {
public:
    static constexpr DWORD npos = 0xFFFFFFFF;

    DuDarString() = default;
    // The text's first length bytes; a negative length: up to its first zero byte.
    explicit DuDarString(const char* text, INT length = -1) { append(text, length); }
    // The same text without a free callback; a failed str gives a failed copy.
    DuDarString(const DuDarString& str);
    DuDarString& operator=(const DuDarString&) = default;

    // Appends length bytes of text (negative: up to its first zero byte; a null text counts 0),
    // reallocating to exactly the new length and terminator. Returns 0 or the failed byte count.
    DWORD append(const char* text, INT length = -1);
    // Appends count bytes of str from off (npos: to its end). str may be this string.
    DWORD append(const DuDarString& str, DWORD off, DWORD count);

    // Nothing when this string has failed; takes over a failure of str; else this string becomes a
    // copy of str's text in exactly the room it needs.
    DuDarString& Assign(const DuDarString& str);
    // Compares the texts (terminators excluded) as unsigned bytes over the shorter length: -1 or 1 at
    // the first difference; when one is a prefix of the other, this length minus other's.
    LONG Compare(const DuDarString& other) const;

    // Characters without the terminator.
    DWORD size() const { return s_ > 0 ? s_ - 1 : 0; }
    DWORD length() const { return size(); }
    // The zero-terminated text ("" when empty).
    const char* c_str() const;

    char& operator[](DWORD i);
    const char& operator[](DWORD i) const;

private:
    DWORD AppendBytes(const char* bytes, unsigned long long count);
};
