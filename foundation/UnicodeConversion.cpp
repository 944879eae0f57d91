// Conversions between the Unicode forms through UCS-4, with the codec's UTF-8 and UTF-16 coders.
// Code points above U+FFFF travel as surrogate pairs in UTF-16 and as four bytes in UTF-8; what a
// form cannot hold (a lone surrogate or a value above U+10FFFF in UTF-8, a value above U+10FFFF
// in UTF-16) becomes the default character.
#include "foundation/TextConversion.h"
#include "foundation/TextScratch.h"

#include "codec/Utf16.h"
#include "codec/Utf8.h"

namespace {

constexpr char QuestionMark = '?';

char DefaultByte(const char* defaultChar) { return defaultChar != nullptr ? *defaultChar : QuestionMark; }

// The default character as a UTF-16 unit: the byte widened as a signed byte.
WCHAR DefaultUnit(const char* defaultChar)
{
    return static_cast<WCHAR>(static_cast<SHORT>(static_cast<signed char>(DefaultByte(defaultChar))));
}

} // namespace

void Utf8ToUcs4(const utf8string& source, ucs4string& destination)
{
    WipeAndClear(destination);
    if (!source.IsValid())
        return;
    destination.reserve(source.size());
    codec::DecodeUtf8(std::string_view(source.data(), source.size()), codec::MalformedUtf8::Refuse,
                      [&destination](char32_t codePoint) { destination.push_back(codePoint); });
}

void Ucs4ToUtf8(const ucs4string& source, utf8string& destination, const char* defaultChar)
{
    WipeAndClear(destination);
    destination.reserve(4 * source.size());
    for (const char32_t unit : source) {
        if (unit > codec::kLastCodePoint || codec::IsSurrogate(unit))
            destination.push_back(DefaultByte(defaultChar));
        else
            codec::AppendUtf8(unit, destination);
    }
}

void WideToUcs4(const std::u16string& source, ucs4string& destination)
{
    WipeAndClear(destination);
    destination.reserve(source.size());
    for (size_t i = 0; i < source.size();) {
        const codec::Utf16Char read = codec::ReadUtf16(source.data() + i, source.size() - i);
        destination.push_back(read.codePoint); // a lone surrogate as itself
        i += read.length;
    }
}

void WideToUcs4(const widestring& source, ucs4string& destination)
{
    WideToUcs4(static_cast<const std::u16string&>(source), destination);
}

void Ucs4ToWide(const ucs4string& source, widestring& destination, const char* defaultChar)
{
    WipeAndClear(destination);
    destination.reserve(2 * source.size());
    for (const char32_t unit : source)
        if (codec::AppendUtf16(unit, destination) == 0)
            destination.push_back(DefaultUnit(defaultChar));
}

void WideToUtf8(const std::u16string& source, utf8string& destination)
{
    ScratchText<ucs4string> units;
    WideToUcs4(source, units.text);
    Ucs4ToUtf8(units.text, destination);
}

void WideToUtf8(const widestring& source, utf8string& destination)
{
    WideToUtf8(static_cast<const std::u16string&>(source), destination);
}

void Utf8ToWide(const utf8string& source, widestring& destination, const char* defaultChar)
{
    ScratchText<ucs4string> units;
    Utf8ToUcs4(source, units.text);
    Ucs4ToWide(units.text, destination, defaultChar);
}
