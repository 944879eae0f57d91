// FoldStringW over the Unicode character data and normalization of ICU.
#include <windows.h>

#include "kernel/fail.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace platform {
namespace {

// Folds text in up to three passes selected by the flags: compatibility characters, then digits,
// then composition to NFC. FoldStringW checks its arguments, wraps the source in an ICU string and
// lets Fold build the whole result before it looks at the destination size. The size query and the
// real call therefore do the same work and give the same length, counted in UTF-16 units.
constexpr DWORD kFoldFlags = MAP_FOLDCZONE | MAP_PRECOMPOSED | MAP_FOLDDIGITS;

bool InCompatibilityZone(UChar32 c) { return c >= 0xF900 && c <= 0xFFEF; }

// The ASCII digit of a digit character (decimal digits of every script, and digit forms such as
// superscripts), or -1.
int DigitValue(UChar32 c)
{
    // Characters that are merely numeric are left out: superscript two gives 2, but the fraction
    // one half gives -1.
    const auto type = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE);
    if (type != U_NT_DECIMAL && type != U_NT_DIGIT)
        return -1;
    const double value = u_getNumericValue(c);
    return value >= 0 && value <= 9 ? static_cast<int>(value) : -1;
}

// The per-character folds, in this order: compatibility zone, then digits. Lone surrogates stay as they are.
bool FoldCharacters(const icu::UnicodeString& text, DWORD flags, icu::UnicodeString& out)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        return false;
    icu::UnicodeString folded;
    // Steps by code point, so a surrogate pair advances i by 2 and is never split.
    for (int32_t i = 0; i < text.length(); i += U16_LENGTH(text.char32At(i))) {
        const UChar32 c = text.char32At(i);
        icu::UnicodeString decomposition;
        // getDecomposition returns false for a character without a mapping, which is then copied
        // as it is. Fullwidth A (U+FF21) becomes "A".
        if ((flags & MAP_FOLDCZONE) && InCompatibilityZone(c) && compatibility->getDecomposition(c, decomposition))
            folded += decomposition;
        else
            folded += c;
    }
    out.remove();
    for (int32_t i = 0; i < folded.length(); i += U16_LENGTH(folded.char32At(i))) {
        const UChar32 c = folded.char32At(i);
        const int digit = flags & MAP_FOLDDIGITS ? DigitValue(c) : -1;
        out += digit >= 0 ? static_cast<UChar32>(u'0' + digit) : c;
    }
    return true;
}

// Composition comes last so that it can join what the zone fold produced: halfwidth U+FF76 U+FF9E
// folds to U+30AB U+3099, which NFC then makes the single U+30AC.
bool Fold(const icu::UnicodeString& text, DWORD flags, icu::UnicodeString& out)
{
    if (!FoldCharacters(text, flags, out))
        return false;
    if (!(flags & MAP_PRECOMPOSED))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status))
        out = composition->normalize(out, status);
    return U_SUCCESS(status);
}

} // namespace
} // namespace platform

int WINAPI FoldStringW(DWORD dwMapFlags, LPCWSTR lpSrcStr, int cchSrc, LPWSTR lpDestStr, int cchDest)
{
    using namespace platform;
    // A length of -1 is the only negative one accepted, and the destination may be null only when
    // its size is 0.
    if (!lpSrcStr || cchSrc == 0 || cchSrc < -1 || cchDest < 0 || (cchDest > 0 && !lpDestStr) ||
        lpSrcStr == lpDestStr)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    if (dwMapFlags == 0 || (dwMapFlags & ~kFoldFlags) != 0)
        return Fail(ERROR_INVALID_FLAGS, 0);
    // With -1 the terminator counts as part of the source, so "ab" yields 3 and the output is
    // terminated; with an explicit count no terminator is added.
    const std::size_t length = cchSrc == -1 ? std::char_traits<char16_t>::length(lpSrcStr) + 1
                                            : static_cast<std::size_t>(cchSrc);
    const icu::UnicodeString text(lpSrcStr, static_cast<int32_t>(length));
    icu::UnicodeString folded;
    if (!Fold(text, dwMapFlags, folded))
        return Fail(ERROR_INTERNAL_ERROR, 0);
    // Callers need this query because folding can lengthen text: the ligature U+FB01 becomes the
    // two letters "fi".
    if (cchDest == 0)
        return folded.length();
    // Checked before copying, so a short buffer is left untouched.
    if (folded.length() > cchDest)
        return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    std::copy_n(folded.getBuffer(), folded.length(), lpDestStr);
    return folded.length();
}
