// Conversions to and from 7-bit ASCII, reached through UTF-8.
#include "foundation/TextConversion.h"
#include "foundation/TextScratch.h"

#include "codec/Utf8.h"

#include <cstring>

namespace {

constexpr char QuestionMark = '?';

bool IsAscii(unsigned char byte) { return byte < 0x80; }

} // namespace

void AsciiToUtf8(const ascstring& source, utf8string& destination)
{
    WipeAndClear(destination);
    if (!source.IsValid())
        return;
    const char* text = source.Text();
    destination.assign(text, std::strlen(text));
}

void Utf8ToAscii(const utf8string& source, ascstring& destination, const char* defaultChar)
{
    WipeAndClear(destination);
    if (!source.IsValid())
        return;
    destination.reserve(source.size());
    const char substitute = defaultChar != nullptr ? *defaultChar : QuestionMark;
    // Each character beyond ASCII becomes one substitute: its lead byte does, its trail bytes go.
    for (const char unit : source) {
        const auto byte = static_cast<unsigned char>(unit);
        if (IsAscii(byte))
            destination.push_back(unit);
        else if (!codec::IsUtf8Continuation(byte)) // a lead byte of valid text
            destination.push_back(substitute);
    }
}

void AsciiToWide(const ascstring& source, widestring& destination)
{
    ScratchText<utf8string> utf8;
    AsciiToUtf8(source, utf8.text);
    Utf8ToWide(utf8.text, destination);
}

void WideToAscii(const widestring& source, ascstring& destination, const char* defaultChar)
{
    ScratchText<utf8string> utf8;
    WideToUtf8(source, utf8.text);
    Utf8ToAscii(utf8.text, destination, defaultChar);
}
