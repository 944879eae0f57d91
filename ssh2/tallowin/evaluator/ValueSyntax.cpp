/*
 * Converts typed text of the command language into numbers, IPv4 addresses and strings, and prints
 * such values back. The two readers at the end build on the digit, address and escape helpers
 * above them. They scan from the left and fill the ExpressionResult only once the whole expression
 * has been accepted; a refusal leaves through RaiseEvaluationErr. Nothing is kept between calls,
 * so the order of calls does not matter, but the readers expect input that is already trimmed and
 * chosen by its first character.
 */
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

#include "ssh2/tallowin/evaluator/EvaluationErr.h"

#include "codec/BigEndian.h"

#include <cstdio>

namespace {

constexpr unsigned long long MaxWord32 = 0xFFFFFFFFull;

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for anything else. Callers narrow
// the result to their own base.
int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool IsDigitOfBase(char16_t c, int base)
{
    const int digit = DigitValue(c);
    // The test against 0 is needed because the -1 of a non-digit is also below every base.
    return digit >= 0 && digit < base;
}

// Reads digits of base from position; the value stops growing past 32 bits (overflow is noted).
struct DigitRun {
    unsigned long long value = 0;
    // One past the last digit read. It equals the start position when there was no digit, which is
    // how callers detect an empty run.
    size_t end = 0;
    bool overflow = false;
};

DigitRun ReadDigits(const std::u16string& text, size_t position, int base)
{
    DigitRun run;
    run.end = position;
    while (run.end < text.size() && IsDigitOfBase(text[run.end], base)) {
        run.value = run.value * base + DigitValue(text[run.end]);
        if (run.value > MaxWord32) {
            run.overflow = true;
            // Pinning the value at 2^32 keeps a long run from wrapping the 64-bit value. The next
            // round yields at most 2^32 * 16 + 15, which still fits and is again above the limit,
            // so digits are consumed to the end of the run.
            run.value = MaxWord32 + 1;
        }
        ++run.end;
    }
    return run;
}

bool HasHexPrefix(const std::u16string& text, size_t position)
{
    // At least one hexadecimal digit must follow the x. A bare "0x" is therefore read as the octal
    // number 0 and stops at the x, which the caller then refuses.
    return position + 2 < text.size() && text[position] == u'0' &&
           (text[position + 1] == u'x' || text[position + 1] == u'X') && IsDigitOfBase(text[position + 2], 16);
}

// The longest prefix that an unsigned conversion with base 0 accepts: an optional "+", then
// "0x" and hexadecimal digits, "0" and octal digits, or decimal digits. end is 0 when nothing
// converts.
DigitRun ReadUnsignedBase0(const std::u16string& text)
{
    const size_t start = text[0] == u'+' ? 1 : 0;
    if (HasHexPrefix(text, start))
        return ReadDigits(text, start + 2, 16);
    // A leading 0 selects octal, so "017" is 15, while "08" stops after the 0 and leaves the 8
    // unread.
    const int base = start < text.size() && text[start] == u'0' ? 8 : 10;
    DigitRun run = ReadDigits(text, start, base);
    // A lone "+" has moved start to 1 without any digit following; resetting end to 0 reports that
    // as nothing converted.
    if (run.end == start)
        run.end = 0;
    return run;
}

// Exactly count digits of base from first; false when fewer are there.
bool ReadFixedDigits(const std::u16string& text, size_t first, size_t count, int base, DWORD& value)
{
    // Cutting the text after count characters stops a longer run of digits from being swallowed:
    // in "\x00412" only 0041 belongs to the escape. When the text is shorter, substr takes what
    // there is and the check of end fails.
    const DigitRun run = ReadDigits(text.substr(0, first + count), first, base);
    value = static_cast<DWORD>(run.value);
    return run.end == first + count;
}

std::u16string Quoted(const std::u16string& text)
{
    return u"'" + text + u"'";
}

[[noreturn]] void FailNumeric(const std::u16string& expression)
{
    RaiseEvaluationErr(u"RootEvaluator: invalid numeric expression " + Quoted(expression));
}

// Reads the three ".<decimal>" parts of an address after its first part; false when the form
// is wrong. Parts beyond 32 bits read as more than 255.
bool ReadAddressTail(const std::u16string& text, size_t position, DWORD parts[3])
{
    for (int i = 0; i < 3; ++i) {
        if (position >= text.size() || text[position] != u'.')
            return false;
        const DigitRun run = ReadDigits(text, position + 1, 10);
        // An empty part, as in "1..2.3", is a wrong form rather than a zero.
        if (run.end == position + 1)
            return false;
        // 256 marks a part that is out of range. Casting directly would turn the pinned 2^32 into
        // 0 and let it pass as a valid part.
        parts[i] = run.value > 255 ? 256 : static_cast<DWORD>(run.value);
        position = run.end;
    }
    return position == text.size();
}

void ReadAddress(const std::u16string& expression, DWORD first, size_t position, ExpressionResult& result)
{
    if (first > 255)
        FailNumeric(expression);
    DWORD parts[3] = {};
    if (!ReadAddressTail(expression, position, parts))
        RaiseEvaluationErr(u"RootEvaluator: invalid numeric expression or IP address " + Quoted(expression));
    for (DWORD part : parts)
        if (part > 255)
            RaiseEvaluationErr(u"RootEvaluator: invalid IP address " + Quoted(expression));
    const unsigned char octets[4] = {static_cast<unsigned char>(first), static_cast<unsigned char>(parts[0]),
                                     static_cast<unsigned char>(parts[1]), static_cast<unsigned char>(parts[2])};
    result.SetIpAddress(codec::LoadBigEndian32(octets));
}

struct SimpleEscape {
    char16_t letter;
    char16_t code;
};

// No letter here is x or an octal digit, so searching this table first cannot hide the numeric
// escapes.
constexpr SimpleEscape SimpleEscapes[] = {
    {u'"', u'"'}, {u'\'', u'\''}, {u'\\', u'\\'}, {u'a', 7}, {u'b', 8},
    {u'f', 12},   {u'n', 10},     {u'r', 13},     {u't', 9}, {u'v', 11},
};

// Reads the escape whose backslash is at position of inner; returns the index after it.
size_t ReadEscape(const std::u16string& inner, size_t position, std::u16string& out)
{
    const std::u16string where = Quoted(inner) + u" at position " + DecimalText(static_cast<DWORD>(position));
    // A backslash as the last character has nothing to escape. This also catches a string whose
    // closing quote was itself escaped.
    if (position + 1 >= inner.size())
        RaiseEvaluationErr(u"RootEvaluator: invalid escape sequence in string expression " + where);
    const char16_t letter = inner[position + 1];
    for (const SimpleEscape& escape : SimpleEscapes)
        if (escape.letter == letter) {
            out += escape.code;
            return position + 2;
        }
    DWORD code = 0;
    if (letter == u'x') {
        if (!ReadFixedDigits(inner, position + 2, 4, 16, code))
            RaiseEvaluationErr(u"RootEvaluator: invalid hexadecimal escape sequence in string expression " +
                               where + u" - must have four hexadecimal digits");
        out += static_cast<char16_t>(code);
        // The backslash, the x and four digits make six characters.
        return position + 6;
    }
    // The first octal digit is the letter itself, so reading starts at position + 1. "\101" gives
    // 65, an "A"; the largest, "\777", gives 511 and still fits a char16_t.
    if (letter >= u'0' && letter <= u'7') {
        if (!ReadFixedDigits(inner, position + 1, 3, 8, code))
            RaiseEvaluationErr(u"RootEvaluator: invalid octal escape sequence in string expression " + where +
                               u" - must have three octal digits");
        out += static_cast<char16_t>(code);
        return position + 4;
    }
    RaiseEvaluationErr(u"RootEvaluator: unrecognized escape sequence in expression " + where);
}

} // namespace

bool IsLanguageSpace(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

std::u16string Trim(const std::u16string& text)
{
    return TrimLeft(TrimRight(text));
}

bool StartsTrimmed(const std::u16string& text)
{
    return text.empty() || !IsLanguageSpace(text.front());
}

bool EndsTrimmed(const std::u16string& text)
{
    return text.empty() || !IsLanguageSpace(text.back());
}

std::u16string Widen(const std::string& ascii)
{
    std::u16string wide;
    // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (unsigned char c : ascii)
        wide += static_cast<char16_t>(c);
    return wide;
}

std::u16string DecimalText(DWORD value)
{
    return Widen(std::to_string(value));
}

std::string FormatIpAddress(DWORD address)
{
    unsigned char octets[4];
    codec::StoreBigEndian32(octets, address);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    return text;
}

std::u16string IpAddressToWideString(DWORD address)
{
    return Widen(FormatIpAddress(address));
}

std::u16string QuoteWideString(const std::u16string& text)
{
    static const char16_t Digits[] = u"0123456789abcdef";
    std::u16string quoted = u"\"";
    for (char16_t c : text) {
        switch (c) {
        case u'\t': quoted += u"\\t"; break;
        case u'\n': quoted += u"\\n"; break;
        case u'\r': quoted += u"\\r"; break;
        case u'"': quoted += u"\\\""; break;
        case u'\\': quoted += u"\\\\"; break;
        default:
            if (c > 127) {
                quoted += u"\\x";
                // The highest four bits go first and all four digits are written, since ReadEscape
                // demands exactly four: 0x00E9 prints as \x00e9.
                for (int shift = 12; shift >= 0; shift -= 4)
                    quoted += Digits[c >> shift & 0xF];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + u"\"";
}

std::u16string HexEncodeBytes(const BYTE* bytes, DWORD count)
{
    static const char16_t Digits[] = u"0123456789ABCDEF";
    std::u16string hex;
    hex.reserve(2 * static_cast<size_t>(count));
    for (DWORD i = 0; i < count; ++i) {
        hex += Digits[bytes[i] >> 4];
        hex += Digits[bytes[i] & 0xF];
    }
    return hex;
}

std::string HexDecodeText(const std::u16string& text)
{
    std::string bytes;
    // Holds the first digit of a pair until its partner arrives, or -1 when none is waiting.
    // Skipped characters do not break a pair, so "0 a" still gives the byte 0x0A.
    int high = -1;
    for (char16_t c : text) {
        const int digit = DigitValue(c);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high << 4 | digit);
            high = -1;
        }
    }
    return bytes;
}

std::u16string EncodingName(UINT codePage)
{
    if (codePage == 65001)
        return u"UTF-8";
    if (codePage == 65502)
        return u"ASCII";
    return u"code page " + DecimalText(codePage);
}

std::u16string JoinMemberPath(const std::u16string& prefix, const std::u16string& name)
{
    return prefix.empty() ? name : prefix + u"." + name;
}

// The character at index ends up in neither part: "port 443" split at 4 gives "port" and "443" and
// returns the space. before must not be the same object as text, because text is read again after
// before is written.
char16_t SplitAtIndex(const std::u16string& text, size_t index, std::u16string& before, std::u16string& after)
{
    if (index == NoIndex || index >= text.size()) {
        before = text;
        after.clear();
        return 0;
    }
    before = text.substr(0, index);
    after = text.substr(index + 1);
    return text[index];
}

size_t FindFirstOfUnquoted(const std::u16string& text, const std::u16string& set)
{
    return FindUnquoted(text, [&set](char16_t c) { return set.find(c) != NoIndex; });
}

std::u16string ToLowerAscii(const std::u16string& text)
{
    std::u16string lower = text;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

// Reads a number first and lets the character behind it decide. At the end of the text it is a
// Number; at a "." its value becomes the first part of an address; anything else is refused.
void ReadNumberOrAddress(const std::u16string& expression, ExpressionResult& result)
{
    const DigitRun number = ReadUnsignedBase0(expression);
    if (number.end == 0)
        FailNumeric(expression);
    // Numbers beyond 32 bits are refused rather than clamped.
    if (number.overflow)
        FailNumeric(expression);
    const DWORD value = static_cast<DWORD>(number.value);
    if (number.end == expression.size()) {
        result.SetNumber(value);
        return;
    }
    if (expression[number.end] != u'.')
        FailNumeric(expression);
    ReadAddress(expression, value, number.end, result);
}

void ReadQuotedString(const std::u16string& expression, ExpressionResult& result)
{
    // The length check keeps a single quote character from serving as both the opening and the
    // closing one.
    if (expression.size() < 2 || expression.back() != u'"')
        RaiseEvaluationErr(u"RootEvaluator: unmatched quote in string expression " + Quoted(expression));
    const std::u16string inner = expression.substr(1, expression.size() - 2);
    std::u16string text;
    // Only backslashes are special here, so unescaped quotes inside are kept: "say "hi"" reads as
    // say "hi". ReadEscape returns the index to go on from.
    for (size_t i = 0; i < inner.size();) {
        if (inner[i] == u'\\') {
            i = ReadEscape(inner, i, text);
        } else {
            text += inner[i];
            ++i;
        }
    }
    result.SetString(text);
}
