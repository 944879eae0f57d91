// The code pages the layer supports: one object per page that decodes and encodes single characters.
// The conversion calls (codepage_convert.cpp) run their loops over these; the information calls read Info().
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform {

// A decoder result that writes nothing (a lead byte that ends the input).
inline constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

struct DecodedChar {
    std::size_t length;  // bytes consumed, at least 1
    char32_t codePoint;  // the character, its replacement when !valid, or kNoCodePoint
    bool valid;          // false for invalid or unmapped input
    bool incomplete;     // the input ends inside a character that further bytes may complete
};

struct CodePageInfo {
    UINT maxCharSize;
    BYTE defaultChar[MAX_DEFAULTCHAR];
    BYTE leadBytes[MAX_LEADBYTES]; // pairs (first, last), ended by a zero pair
    WCHAR unicodeDefaultChar;
    const char* name;              // as CPINFOEX shows it after the number
};

class CodePage {
public:
    virtual ~CodePage() = default;
    virtual UINT Number() const = 0;
    virtual const CodePageInfo& Info() const = 0;
    // True for the Unicode pages: invalid input becomes U+FFFD and default characters are refused.
    virtual bool IsUnicode() const = 0;
    // One character from the start of bytes[0, count), count > 0.
    virtual DecodedChar Decode(const BYTE* bytes, std::size_t count) const = 0;
    // Writes the bytes of codePoint (at most 4) to out and returns their count; 0 when the page lacks it.
    // bestFit also allows a near character that does not convert back.
    virtual std::size_t Encode(char32_t codePoint, bool bestFit, BYTE* out) const = 0;

    bool IsLeadByte(BYTE byte) const;
};

// The page a number names, with CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP resolved; nullptr when the
// layer has no such page.
const CodePage* FindCodePage(UINT codePage);

// True when a page of that number exists (no pseudo numbers), without building its tables.
bool IsSupportedCodePageNumber(UINT codePage);

// The pages of the table-driven family and UTF-8 (defined beside their implementations).
const CodePage* FindTableCodePage(UINT codePage);
bool HasTableCodePage(UINT codePage);
const CodePage& Utf8CodePage();

// Conversions for the A forms of the layer's calls: invalid input replaced, unmappable characters defaulted.
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

// The length of the longest prefix of text, at most maxBytes long, that ends on a character boundary of page.
std::size_t WholeCharPrefix(const CodePage& page, std::string_view text, std::size_t maxBytes);

} // namespace platform
