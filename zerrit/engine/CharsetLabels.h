// Character-set names as web pages and servers give them ("utf-8", "ISO-8859-1", "Shift_JIS"), and the
// code pages they stand for.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace zerrit {

// UTF-16 has no multi-byte code page of its own: these two numbers name its byte orders.
constexpr UINT kUtf16LittleEndian = 1200;
constexpr UINT kUtf16BigEndian = 1201;

// The code page a character-set name stands for, ignoring letter case and surrounding blanks; nullopt for a
// name the table does not know or a code page the platform cannot convert. ISO-8859-1, US-ASCII and their aliases stand for 1252, which holds them,
// as web pages use them.
std::optional<UINT> CodePageOfCharset(std::string_view name);

// The value of the first "charset=" in a Content-Type text ("text/html; charset=utf-8"), quoted or not,
// "charset" in any letter case with blanks allowed around "="; empty when there is none.
std::string_view CharsetParameter(std::string_view contentType);

} // namespace zerrit
