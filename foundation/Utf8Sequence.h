// Well-formed UTF-8 sequences: the one place where UTF-8 bytes are checked and decoded.
#pragma once

#include <cstddef>

// Decodes the character that begins at text[at] of a text of length bytes. On success stores its
// code point, advances at behind it and returns true. Returns false, leaving at and codePoint
// unchanged, for a byte sequence that is not well-formed: a stray trail byte, a lead byte C0, C1 or
// F5-FF, a truncated sequence, an overlong form, an encoded surrogate or a value above U+10FFFF.
bool DecodeUtf8Char(const char* text, size_t length, size_t& at, char32_t& codePoint);
