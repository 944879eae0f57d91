// MultiByteToWideChar and WideCharToMultiByte, and the layer's own conversions for its A forms: loops over the
// single-character decoders and encoders of the code pages.
#include "kernel/codepage_registry.h"

#include "kernel/fail.h"

#include "codec/Utf16.h"

#include <algorithm>
#include <climits>
#include <string>

namespace platform {
namespace {

// Converts text between code pages and UTF-16, one character at a time. DecodeText and EncodeText
// hold the loops and append to an output: BufferOutput for the two exported calls, StringOutput
// for the layer's own helpers. The exported calls check their arguments, run a loop and let Finish
// turn the Status into a count or an error. The helpers are never strict and report no errors.
enum class Status { ok, invalidInput, bufferFull };

// The caller's buffer; with no buffer it only counts (the size query).
template <class Unit>
class BufferOutput {
public:
    // A capacity of 0 drops the pointer, which makes this a size query. ValidBuffers has already
    // refused negative capacities.
    BufferOutput(Unit* dest, int capacity)
        : m_dest(capacity > 0 ? dest : nullptr), m_capacity(static_cast<std::size_t>(capacity)) {}

    // Takes all the units or none, so a surrogate pair or a multi-byte character is not cut in
    // half at the end of the buffer. The subtraction cannot wrap, because with a buffer m_count
    // stays within m_capacity.
    bool Append(const Unit* units, std::size_t count)
    {
        if (m_dest) {
            if (count > m_capacity - m_count)
                return false;
            std::copy(units, units + count, m_dest + m_count);
        }
        m_count += count;
        return true;
    }
    std::size_t Count() const { return m_count; }

private:
    // Null while only counting.
    Unit* m_dest;
    std::size_t m_capacity;
    std::size_t m_count = 0;
};

// Grows as needed, so Append does not report a full buffer.
template <class Unit>
class StringOutput {
public:
    bool Append(const Unit* units, std::size_t count)
    {
        text.append(units, count);
        return true;
    }
    std::basic_string<Unit> text;
};

template <class Out>
bool AppendUtf16(Out& out, char32_t codePoint)
{
    char16_t units[2];
    return out.Append(units, codec::EncodeUtf16(codePoint, units));
}

// Each step moves on by the length the decoder reports, for invalid input as well. Strict decoding
// stops at the first invalid sequence; otherwise the decoder's code point for it is written, or
// nothing if that is kNoCodePoint.
template <class Out>
Status DecodeText(const CodePage& page, const BYTE* bytes, std::size_t count, bool strict, Out& out)
{
    for (std::size_t i = 0; i < count;) {
        const DecodedChar decoded = page.Decode(bytes + i, count - i);
        i += decoded.length;
        if (!decoded.valid && strict)
            return Status::invalidInput;
        if (decoded.codePoint != kNoCodePoint && !AppendUtf16(out, decoded.codePoint))
            return Status::bufferFull;
    }
    return Status::ok;
}

struct EncodeOptions {
    bool strict = false;   // an unconvertible character fails the conversion
    bool bestFit = true;
    // Only a view: the bytes belong to the page or to the caller and must outlive the conversion.
    std::string_view defaultChar;
    // Set by EncodeText and read by the caller afterwards.
    bool usedDefault = false;
};

template <class Out>
Status EncodeText(const CodePage& page, const char16_t* units, std::size_t count, EncodeOptions& options,
                  Out& out)
{
    static constexpr char32_t kReplacement = 0xFFFD;
    for (std::size_t i = 0; i < count;) {
        const codec::Utf16Char wide = codec::ReadUtf16(units + i, count - i);
        i += wide.length;
        BYTE bytes[4];
        // A lone surrogate is treated like a character the page cannot encode: both give length 0
        // and take the path below.
        std::size_t length = wide.lone ? 0 : page.Encode(wide.codePoint, options.bestFit, bytes);
        if (length == 0) {
            if (options.strict)
                return Status::invalidInput;
            // A Unicode page writes U+FFFD, three bytes in UTF-8, and leaves usedDefault alone;
            // other pages write the default character and record that they did.
            if (page.IsUnicode()) {
                length = page.Encode(kReplacement, false, bytes);
            } else {
                length = options.defaultChar.size();
                // DefaultCharOf yields one or two bytes, which fit in the four of this array.
                std::copy(options.defaultChar.begin(), options.defaultChar.end(), bytes);
                options.usedDefault = true;
            }
        }
        if (!out.Append(reinterpret_cast<const char*>(bytes), length))
            return Status::bufferFull;
    }
    return Status::ok;
}

// A source length of -1 stands for terminated text, while 0 and anything below -1 are refused. The
// destination may be null only with length 0. Source and destination must differ, as output would
// overwrite input not yet read.
bool ValidBuffers(const void* source, int sourceLength, const void* dest, int destLength)
{
    return source && sourceLength != 0 && sourceLength >= -1 && destLength >= 0 && (destLength == 0 || dest) &&
           source != dest;
}

// The result of a conversion call: the unit count, or 0 with the error.
template <class Unit>
int Finish(Status status, const BufferOutput<Unit>& out)
{
    if (status == Status::invalidInput)
        return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    if (status == Status::bufferFull)
        return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    // The count is returned as an int; a size query can exceed that, having no buffer to stop it.
    if (out.Count() > static_cast<std::size_t>(INT_MAX))
        return Fail(ERROR_ARITHMETIC_OVERFLOW, 0);
    if (out.Count() == 0) // every byte was an incomplete character
        return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    return static_cast<int>(out.Count());
}

// With no character given, the page's own first default byte is used. A given one counts as two
// bytes only if its first is a lead byte of this page and the second is not zero.
std::string_view DefaultCharOf(const CodePage& page, const char* given)
{
    if (!given)
        return {reinterpret_cast<const char*>(page.Info().defaultChar), 1};
    const bool doubleByte = page.IsLeadByte(static_cast<BYTE>(given[0])) && given[1] != '\0';
    return {given, doubleByte ? 2u : 1u};
}

// A null page gives an empty string, as it does in EncodeLoosely.
std::u16string DecodeLoosely(const CodePage* page, std::string_view text)
{
    StringOutput<char16_t> out;
    if (page)
        DecodeText(*page, reinterpret_cast<const BYTE*>(text.data()), text.size(), false, out);
    return out.text;
}

std::string EncodeLoosely(const CodePage* page, std::u16string_view text)
{
    StringOutput<char> out;
    EncodeOptions options;
    if (page) {
        options.defaultChar = DefaultCharOf(*page, nullptr);
        EncodeText(*page, text.data(), text.size(), options, out);
    }
    return out.text;
}

} // namespace

std::u16string AnsiToWide(std::string_view text) { return DecodeLoosely(FindCodePage(CP_ACP), text); }
std::string WideToAnsi(std::u16string_view text) { return EncodeLoosely(FindCodePage(CP_ACP), text); }
std::u16string Utf8ToWide(std::string_view text) { return DecodeLoosely(&Utf8CodePage(), text); }
std::string WideToUtf8(std::u16string_view text) { return EncodeLoosely(&Utf8CodePage(), text); }

} // namespace platform

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    using namespace platform;
    const auto* page = FindCodePage(CodePage);
    if (!page || !ValidBuffers(lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    // Each kind of page has its own permitted flags; one outside the set fails the call before any
    // text is converted.
    const DWORD allowedFlags = page->IsUnicode() ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
    if (dwFlags & ~allowedFlags)
        return Fail(ERROR_INVALID_FLAGS, 0);

    // With -1 the terminator is converted along with the text: "ab" counts as 3. With an explicit
    // length no terminator is added.
    const std::size_t count = cbMultiByte == -1 ? std::char_traits<char>::length(lpMultiByteStr) + 1
                                                : static_cast<std::size_t>(cbMultiByte);
    BufferOutput<char16_t> out(lpWideCharStr, cchWideChar);
    const Status status = DecodeText(*page, reinterpret_cast<const BYTE*>(lpMultiByteStr), count,
                                     (dwFlags & MB_ERR_INVALID_CHARS) != 0, out);
    return Finish(status, out);
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar)
{
    using namespace platform;
    const auto* page = FindCodePage(CodePage);
    if (!page || !ValidBuffers(lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    // The default character plays no part in Unicode pages, so asking for it or for its use is an
    // error.
    if (page->IsUnicode() && (lpDefaultChar || lpUsedDefaultChar))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const DWORD allowedFlags = page->IsUnicode() ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if (dwFlags & ~allowedFlags)
        return Fail(ERROR_INVALID_FLAGS, 0);

    const std::size_t count = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1
                                                : static_cast<std::size_t>(cchWideChar);
    EncodeOptions options;
    // The flag check above lets this be true only for Unicode pages, and lets bestFit be false
    // only for the others.
    options.strict = (dwFlags & WC_ERR_INVALID_CHARS) != 0;
    options.bestFit = (dwFlags & WC_NO_BEST_FIT_CHARS) == 0;
    options.defaultChar = DefaultCharOf(*page, lpDefaultChar);
    BufferOutput<char> out(lpMultiByteStr, cbMultiByte);
    const Status status = EncodeText(*page, lpWideCharStr, count, options, out);
    // Stored before Finish, so the caller's flag is also set when the conversion fails.
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = options.usedDefault ? TRUE : FALSE;
    return Finish(status, out);
}
