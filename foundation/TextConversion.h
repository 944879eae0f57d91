// Conversions between the text classes, and the wiping operations for texts that may hold secrets.
// Unicode forms pivot through UCS-4 (our own coders); code pages pivot through UTF-16
// (MultiByteToWideChar / WideCharToMultiByte with the code page the narrow text reports).
// Every conversion zeroes its destination's old units before writing and zeroes every temporary
// it makes. Invalid source text (where a conversion checks IsValid) gives an empty destination.
// A default character (a pointer to one narrow character, or null) stands in for a character the
// target cannot hold: null means '?' in our coders and the system's default in WideCharToMultiByte.
#pragma once

#include "foundation/TextClasses.h"

// Unicode forms. Surrogate pairs become one code point and back; a lone surrogate is kept as a unit
// and becomes the default character in UTF-8.
void Utf8ToUcs4(const utf8string& source, ucs4string& destination);
void Ucs4ToUtf8(const ucs4string& source, utf8string& destination, const char* defaultChar = nullptr);
void WideToUcs4(const widestring& source, ucs4string& destination);
void WideToUcs4(const std::u16string& source, ucs4string& destination);
void Ucs4ToWide(const ucs4string& source, widestring& destination, const char* defaultChar = nullptr);
void WideToUtf8(const widestring& source, utf8string& destination);
void WideToUtf8(const std::u16string& source, utf8string& destination);
void Utf8ToWide(const utf8string& source, widestring& destination, const char* defaultChar = nullptr);

// Windows code pages: the source's or destination's CodePage() selects the conversion; a code page
// Windows refuses (such as our own 65501 and 65502) gives an empty destination.
void CodePageToWide(const encstring<char>& source, widestring& destination);
void WideToCodePage(const widestring& source, encstring<char>& destination, const char* defaultChar = nullptr);
void CodePageToUtf8(const cpstring& source, utf8string& destination);
void Utf8ToCodePage(const utf8string& source, cpstring& destination, const char* defaultChar = nullptr);
void Ucs4ToCodePage(const ucs4string& source, cpstring& destination, const char* defaultChar = nullptr);
void CodePageToCodePage(const cpstring& source, cpstring& destination, const char* defaultChar = nullptr);

// ASCII, reached through UTF-8: every non-ASCII character becomes one default character.
void AsciiToUtf8(const ascstring& source, utf8string& destination);
void Utf8ToAscii(const utf8string& source, ascstring& destination, const char* defaultChar = nullptr);
void AsciiToWide(const ascstring& source, widestring& destination);
void WideToAscii(const widestring& source, ascstring& destination, const char* defaultChar = nullptr);
void AsciiToCodePage(const ascstring& source, cpstring& destination);

// By-value forms, with no default character; their temporaries are not wiped.
widestring ToWideString(const cpstring& source);
widestring ToWideString(const utf8string& source);
widestring ToWideString(const ascstring& source);
cpstring ToCodePageString(const widestring& source, UINT codePage);
cpstring ToCodePageString(const utf8string& source, UINT codePage);
utf8string ToUtf8String(const widestring& source);

// Wiping assignment: the destination's old units are zeroed before it takes the new text, and no
// unwiped copy of them is left. Source and destination may be the same object.
void WipeAndAssign(widestring& destination, const std::u16string& source);
void WipeAndAppend(widestring& destination, const std::u16string& source);
// The source's units [first, last); the caller guarantees first <= last <= source's length.
void WipeAndAssignRange(widestring& destination, const std::u16string& source, size_t first, size_t last);
// Exchanges the two bytes of every unit (UTF-16 big-endian to little-endian and back).
void SwapByteOrder(widestring& text);
