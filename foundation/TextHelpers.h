// Small text functions: trimming white space and formatting numbers.
#pragma once

#include "foundation/TextClasses.h"

#include <windows.h>

#include <string>

// A copy without the leading (TrimLeft) or trailing (TrimRight) tab, line feed, carriage return and
// space characters; no other character is trimmed.
std::u16string TrimLeft(const std::u16string& text);
std::u16string TrimRight(const std::u16string& text);
// Both ends at once.
widestring TrimWhitespace(const widestring& text);
std::u16string TrimWhitespace(const std::u16string& text);

// value in base 16 (lower-case digits), 8, or else 10; no prefix; padded on the left with '0' to at
// least width characters when width > 0 (a longer number is never cut).
std::u16string NumberToWideString(DWORD value, INT base, INT width);
std::string NumberToString(DWORD value, INT base, INT width);
