// Text of the documents, ignore items and settings file: bytes in the Windows-1252 code page.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zerrit {

// The 1252 upper case of every byte (a-z, the accented small letters, s/z/oe with caron or ligature, y with
// diaeresis); every other byte is its own upper case. Independent of the C locale.
extern const std::array<unsigned char, 256> kUpperCase1252;

inline unsigned char UpperCase1252(unsigned char c) { return kUpperCase1252[c]; }

std::string UpperCase1252(std::string_view text);

// A byte that separates words: the controls and the space (values up to 32).
inline bool IsBlank(unsigned char c) { return c <= 32; }

// 1252 bytes to UTF-8; the five unassigned bytes map to the C1 controls of the same value.
std::string Utf8From1252(std::string_view text);

// The character of every 1252 byte, as Utf8From1252 maps it.
extern const std::array<char16_t, 256> kUtf16Of1252;

inline char16_t Utf16Of1252(unsigned char c) { return kUtf16Of1252[c]; }

// UTF-8 to 1252; characters outside the code page (and malformed bytes) become '?'.
std::string Cp1252FromUtf8(std::string_view text);

} // namespace zerrit
