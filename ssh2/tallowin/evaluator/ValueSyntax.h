// The value syntax of the settings command language: reading numbers, IPv4 addresses and quoted
// strings, printing values so that they can be typed back, and the small path and text helpers
// shared by the evaluators. Reading failures raise EvaluationErr with the language's texts.
#pragma once

#include "foundation/TextHelpers.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"

#include <windows.h>

#include <string>

// The language's whitespace set, in its order (the one TrimLeft and TrimRight strip).
inline constexpr char16_t LanguageSpaces[] = u"\t\n\r ";
inline constexpr size_t NoIndex = std::u16string::npos;

bool IsLanguageSpace(char16_t c);
std::u16string Trim(const std::u16string& text);
bool StartsTrimmed(const std::u16string& text);
bool EndsTrimmed(const std::u16string& text);

// ASCII text as wide text, and back (bytes above 127 are kept as code units).
std::u16string Widen(const std::string& ascii);

std::u16string DecimalText(DWORD value);
std::string FormatIpAddress(DWORD address);
std::u16string IpAddressToWideString(DWORD address);
// A double-quoted text with \t \n \r \" \\ escapes and \xhhhh (lower case) above 127.
std::u16string QuoteWideString(const std::u16string& text);
// Two upper-case hexadecimal digits per byte, no separators.
std::u16string HexEncodeBytes(const BYTE* bytes, DWORD count);
// The lenient hexadecimal reading: characters that are not hexadecimal digits are skipped and an
// odd last digit is dropped.
std::string HexDecodeText(const std::u16string& text);
// "UTF-8", "ASCII" or "code page <n>".
std::u16string EncodingName(UINT codePage);

std::u16string JoinMemberPath(const std::u16string& prefix, const std::u16string& name);
// before := text up to index (all when NoIndex), after := text after it; returns text[index] or 0.
char16_t SplitAtIndex(const std::u16string& text, size_t index, std::u16string& before, std::u16string& after);
// The first index of text whose character, outside double-quoted strings (in which a backslash
// escapes the next character), stop(character) takes; NoIndex when there is none. stop sees every
// character outside the strings, in order, up to the one it takes.
template <class Stop>
size_t FindUnquoted(const std::u16string& text, Stop stop)
{
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (stop(c)) {
            return i;
        }
    }
    return NoIndex;
}
// The first character of text that is in set and not inside a double-quoted string.
size_t FindFirstOfUnquoted(const std::u16string& text, const std::u16string& set);
std::u16string ToLowerAscii(const std::u16string& text);

// Reads a trimmed expression that starts with a decimal digit or "+": a Number or an IpAddress.
void ReadNumberOrAddress(const std::u16string& expression, ExpressionResult& result);
// Reads a trimmed expression that starts with a double quote: a String.
void ReadQuotedString(const std::u16string& expression, ExpressionResult& result);
