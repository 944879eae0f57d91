// CharLower and CharLowerBuff: the C library's Unicode case mapping (the C.UTF-8 locale), whatever the
// process locale says.
#include "kernel/codepage_registry.h"

#include "codec/Utf16.h"

#include <cstring>
#include <cwctype>
#include <locale.h>

namespace {

// Lowers the case of text in place. LowerWide works on UTF-16 units and LowerAnsi on characters of
// the ANSI code page; both take their mapping from LowerCodePoint, which handles just A to Z when
// the C.UTF-8 locale is missing. The exported calls differ in how they find the length.
char32_t LowerCodePoint(char32_t codePoint)
{
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!unicode)
        return codePoint >= U'A' && codePoint <= U'Z' ? codePoint + (U'a' - U'A') : codePoint;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(codePoint), unicode));
}

// Units of a surrogate pair, and characters whose lower case lies outside the BMP, stay as they are.
void LowerWide(char16_t* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (codec::IsSurrogate(text[i]))
            continue;
        const char32_t lower = LowerCodePoint(text[i]);
        if (lower <= 0xFFFF)
            text[i] = static_cast<char16_t>(lower);
    }
}

// A lowered character is stored only if it takes as many bytes as before, since the text cannot
// grow or shrink. Under UTF-8 the Kelvin sign has 3 bytes and its lower case k has 1, so it stays.
void LowerAnsi(char* text, std::size_t count)
{
    const platform::CodePage* page = platform::FindCodePage(CP_ACP);
    auto* bytes = reinterpret_cast<BYTE*>(text);
    for (std::size_t i = 0; i < count;) {
        const platform::DecodedChar decoded = page->Decode(bytes + i, count - i);
        BYTE lower[4];
        if (decoded.valid && page->Encode(LowerCodePoint(decoded.codePoint), false, lower) == decoded.length)
            std::memcpy(bytes + i, lower, decoded.length);
        i += decoded.length;
    }
}

// CharLower takes either a string or a single character in the low 16 bits of the pointer. Null
// also counts as a character, so it is not measured as a string.
bool IsOneCharacter(const void* pointer) { return (reinterpret_cast<std::uintptr_t>(pointer) >> 16) == 0; }

} // namespace

LPSTR WINAPI CharLowerA(LPSTR lpsz)
{
    if (IsOneCharacter(lpsz)) {
        char character = static_cast<char>(reinterpret_cast<std::uintptr_t>(lpsz));
        LowerAnsi(&character, 1);
        // The cast through BYTE prevents sign extension: 0xE9 comes back as 0xE9, without high
        // bits set.
        return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<BYTE>(character)));
    }
    LowerAnsi(lpsz, std::strlen(lpsz));
    return lpsz;
}

LPWSTR WINAPI CharLowerW(LPWSTR lpsz)
{
    if (IsOneCharacter(lpsz)) {
        char16_t character = static_cast<char16_t>(reinterpret_cast<std::uintptr_t>(lpsz));
        LowerWide(&character, 1);
        return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(character));
    }
    LowerWide(lpsz, std::char_traits<char16_t>::length(lpsz));
    return lpsz;
}

DWORD WINAPI CharLowerBuffA(LPSTR lpsz, DWORD cchLength)
{
    if (!lpsz)
        return 0;
    // The given length rules, so a zero inside the buffer does not end the work.
    LowerAnsi(lpsz, cchLength);
    return cchLength;
}

DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength)
{
    if (!lpsz)
        return 0;
    LowerWide(lpsz, cchLength);
    return cchLength;
}
