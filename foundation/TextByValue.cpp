// By-value conversions: a new text object holding the result, with no default character.
#include "foundation/TextConversion.h"

// Lets the matching two-argument conversion fill a fresh local text and returns it by value,
// leaving the source unchanged.
widestring ToWideString(const cpstring& source)
{
    widestring result;
    CodePageToWide(source, result);
    return result;
}

widestring ToWideString(const utf8string& source)
{
    widestring result;
    Utf8ToWide(source, result);
    return result;
}

widestring ToWideString(const ascstring& source)
{
    widestring result;
    AsciiToWide(source, result);
    return result;
}

cpstring ToCodePageString(const widestring& source, UINT codePage)
{
    // Constructed with its code page first, since WideToCodePage reads the target code page from
    // the destination itself.
    cpstring result(codePage);
    WideToCodePage(source, result);
    return result;
}

cpstring ToCodePageString(const utf8string& source, UINT codePage)
{
    cpstring result(codePage);
    Utf8ToCodePage(source, result);
    return result;
}

utf8string ToUtf8String(const widestring& source)
{
    utf8string result;
    WideToUtf8(source, result);
    return result;
}
