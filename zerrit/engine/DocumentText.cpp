#include "zerrit/engine/DocumentText.h"

#include "zerrit/engine/CharsetLabels.h"
#include "zerrit/engine/MetaCharset.h"

#include "codec/ByteOrderMark.h"
#include "codec/Utf16.h"
#include "codec/Utf8.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace zerrit {
namespace {

constexpr UINT kWindows1252 = 1252;
// Conversions go a piece at a time: no length beyond an int, and no second copy of a whole large page.
constexpr size_t kPiece = 1 << 16;

// The code page of each byte-order mark.
constexpr std::pair<codec::MarkedEncoding, UINT> kMarkedCodePages[] = {
    {codec::MarkedEncoding::Utf8, CP_UTF8},
    {codec::MarkedEncoding::Utf16Little, kUtf16LittleEndian},
    {codec::MarkedEncoding::Utf16Big, kUtf16BigEndian},
};

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// Every code page of the table reads bytes below 0x80 as ASCII. One pass without a branch a byte, which
// the compiler makes many bytes a step.
bool IsAscii(std::string_view bytes)
{
    unsigned char seen = 0;
    for (const char c : bytes)
        seen |= static_cast<unsigned char>(c);
    return seen < 0x80;
}

// The end of the piece of bytes that starts at `from`: at most kPiece bytes, never inside a character.
size_t PieceEnd(UINT codePage, std::string_view bytes, size_t from)
{
    const size_t limit = std::min(bytes.size(), from + kPiece);
    CPINFO info{};
    if (limit == bytes.size() || (codePage != CP_UTF8 && GetCPInfo(codePage, &info) && info.MaxCharSize == 1))
        return limit;
    size_t end = from;
    if (codePage == CP_UTF8) {
        end = limit;
        while (end > from && limit - end < 3 && codec::IsUtf8Continuation(static_cast<unsigned char>(bytes[end])))
            --end;
    } else {
        for (size_t next = from; next <= limit; next += IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[next])) ? 2 : 1)
            end = next;
    }
    return end > from ? end : limit;
}

// Appends UTF-16 text in 1252 (a piece at a time, never splitting a surrogate pair); characters 1252
// lacks become "?".
void AppendIn1252(std::u16string_view units, std::string& out)
{
    for (size_t from = 0; from < units.size();) {
        size_t end = std::min(units.size(), from + kPiece);
        if (end < units.size() && codec::IsHighSurrogate(units[end - 1]))
            --end;
        const size_t at = out.size();
        out.resize(at + (end - from)); // one byte at most for each unit
        const int made = WideCharToMultiByte(kWindows1252, WC_NO_BEST_FIT_CHARS, units.data() + from,
                                             static_cast<int>(end - from), out.data() + at,
                                             static_cast<int>(end - from), nullptr, nullptr);
        out.resize(at + static_cast<size_t>(std::max(made, 0)));
        from = end;
    }
}

// The bytes of a code page in 1252; nullopt when `strict` and a byte sequence is malformed.
std::optional<std::string> CodePageTo1252(UINT codePage, std::string_view bytes, bool strict)
{
    std::string out;
    std::u16string units(kPiece, u'\0'); // one unit at most for each byte
    for (size_t from = 0; from < bytes.size();) {
        const size_t end = PieceEnd(codePage, bytes, from);
        const int made = MultiByteToWideChar(codePage, strict ? MB_ERR_INVALID_CHARS : 0, bytes.data() + from,
                                             static_cast<int>(end - from), units.data(), static_cast<int>(units.size()));
        if (made == 0 && strict)
            return std::nullopt;
        AppendIn1252(std::u16string_view(units.data(), static_cast<size_t>(std::max(made, 0))), out);
        from = end;
    }
    return out;
}

// An odd last byte is left out.
std::string Utf16To1252(std::string_view bytes, UINT codePage)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    codec::DecodeUtf16Bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            codePage == kUtf16BigEndian ? codec::ByteOrder::Big : codec::ByteOrder::Little,
                            codec::OddUtf16Byte::Drop, units);
    std::string out;
    AppendIn1252(std::u16string_view(units).substr(0, units.find(u'\0')), out);
    return out;
}

} // namespace

Document1252 DocumentIn1252(std::string_view bytes, std::string_view contentType)
{
    std::optional<UINT> declared = CodePageOfCharset(CharsetParameter(contentType));
    const codec::ByteOrderMark mark = codec::MatchByteOrderMark(bytes);
    for (const auto& [encoding, codePage] : kMarkedCodePages)
        if (mark.encoding == encoding)
            declared = codePage;
    bytes.remove_prefix(mark.length);
    if (declared == kUtf16LittleEndian || declared == kUtf16BigEndian)
        return Document1252(Utf16To1252(bytes, *declared));
    const std::string_view document = UpToNul(bytes);
    if (!declared)
        declared = MetaCharset(document);
    if (declared == kWindows1252 || IsAscii(document))
        return Document1252(document);
    if (declared)
        return Document1252(*CodePageTo1252(*declared, document, false));
    if (std::optional<std::string> utf8 = CodePageTo1252(CP_UTF8, document, true))
        return Document1252(*std::move(utf8));
    return Document1252(document);
}

} // namespace zerrit
