/*
 * Maps a character-set name to a code page, and picks such a name out of a Content-Type text. The
 * two entry points do not call each other: a caller can pass the result of CharsetParameter to
 * CodePageOfCharset, which answers nullopt for the empty view that means no name was given. Both
 * compare through AsciiLower, which changes A to Z alone and so does not depend on the C locale.
 */
#include "zerrit/engine/CharsetLabels.h"

#include <algorithm>
#include <string>

namespace zerrit {
namespace {

struct CharsetRow {
    UINT codePage;
    std::string_view names; // lower case, separated by blanks
};

// CodePageOfCharset lowers the name it looks for but not these, so an entry with a capital would
// never match. The first row that holds the name decides.
constexpr CharsetRow kCharsets[] = {
    {CP_UTF8, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {1252, "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
           "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 x-user-defined"},
    {1250, "cp1250 windows-1250 x-cp1250"},
    {1251, "cp1251 windows-1251 x-cp1251"},
    {1253, "cp1253 windows-1253 x-cp1253"},
    {1254, "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
           "windows-1254 x-cp1254"},
    {1255, "cp1255 windows-1255 x-cp1255"},
    {1256, "cp1256 windows-1256 x-cp1256"},
    {1257, "cp1257 windows-1257 x-cp1257"},
    {1258, "cp1258 windows-1258 x-cp1258"},
    {874, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {28592, "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {28593, "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {28594, "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {28595, "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {28596, "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
            "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {28597, "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
            "iso_8859-7:1987 sun_eu_greek"},
    {28598, "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
            "iso_8859-8:1988 visual"},
    {28605, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {20866, "cskoi8r koi koi8 koi8-r koi8_r"},
    {21866, "koi8-ru koi8-u"},
    {866, "866 cp866 csibm866 ibm866"},
    {10000, "csmacintosh mac macintosh x-mac-roman"},
    {932, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {936, "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {949, "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 "
          "windows-949"},
    {950, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {kUtf16LittleEndian, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {kUtf16BigEndian, "unicodefffe utf-16be"},
};

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares whole names, so "utf" does not match "utf-8". In "l1 latin1" the first blank is at 2,
// which gives "l1"; the search goes on at 3, finds no further blank and takes the rest, "latin1".
bool ListHolds(std::string_view names, std::string_view name)
{
    for (size_t start = 0; start < names.size();) {
        const size_t end = std::min(names.find(' ', start), names.size());
        if (names.substr(start, end - start) == name)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<UINT> CodePageOfCharset(std::string_view name)
{
    while (!name.empty() && IsAsciiBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && IsAsciiBlank(name.back()))
        name.remove_suffix(1);
    // Blanks separate the names in the table, so a name with one inside cannot be an entry.
    if (name.empty() || name.find(' ') != std::string_view::npos)
        return std::nullopt;
    std::string lower(name);
    for (char& c : lower)
        c = AsciiLower(c);
    for (const CharsetRow& row : kCharsets) {
        if (!ListHolds(row.names, lower))
            continue;
        // The two UTF-16 numbers are accepted without asking the platform; the others must pass
        // IsValidCodePage. A known name whose code page is not valid gives nullopt, and no later
        // row is tried.
        const bool converts = row.codePage == kUtf16LittleEndian || row.codePage == kUtf16BigEndian ||
                              IsValidCodePage(row.codePage);
        return converts ? std::optional<UINT>(row.codePage) : std::nullopt;
    }
    return std::nullopt;
}

// The result is a view into contentType and holds only as long as that text does. In "text/html;
// charset=utf-8" the key is found at 11, the "=" at 18, and the value runs from 19 up to the end
// at 24.
std::string_view CharsetParameter(std::string_view contentType)
{
    constexpr std::string_view kCharset = "charset";
    // The bound keeps all seven bytes of the key inside the text; a shorter text skips the loop.
    for (size_t at = 0; at + kCharset.size() <= contentType.size(); ++at) {
        bool named = true;
        for (size_t i = 0; i < kCharset.size() && named; ++i)
            named = AsciiLower(contentType[at + i]) == kCharset[i];
        if (!named)
            continue;
        size_t next = at + kCharset.size();
        while (next < contentType.size() && IsAsciiBlank(contentType[next]))
            ++next;
        // The key without a "=" after it is not a parameter, so the search goes on one byte
        // further.
        if (next == contentType.size() || contentType[next] != '=')
            continue;
        ++next;
        while (next < contentType.size() && IsAsciiBlank(contentType[next]))
            ++next;
        if (next == contentType.size())
            return {};
        const char first = contentType[next];
        if (first == '"' || first == '\'') {
            const size_t close = contentType.find(first, next + 1);
            // A quoted value may hold blanks and ";". Without the closing quote the result is
            // empty, not the rest of the text.
            return close == std::string_view::npos ? std::string_view() : contentType.substr(next + 1, close - next - 1);
        }
        size_t end = next;
        while (end < contentType.size() && !IsAsciiBlank(contentType[end]) && contentType[end] != ';')
            ++end;
        return contentType.substr(next, end - next);
    }
    return {};
}

} // namespace zerrit
