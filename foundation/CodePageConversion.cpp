// Conversions to and from Windows code pages, through UTF-16 with MultiByteToWideChar and
// WideCharToMultiByte (flags 0: what a page lacks is replaced as Windows replaces it).
#include "foundation/TextConversion.h"
#include "foundation/TextScratch.h"

#include <climits>

namespace {

// The resolver is kept as a function pointer, so the system's page is asked for at each look-up
// and not fixed at start-up.
struct SystemCodePage {
    UINT alias;
    UINT (*resolve)();
};

// Code-page aliases that stand for the system's current pages.
constexpr SystemCodePage SystemCodePages[] = {
    {CP_ACP, GetACP},
    {CP_THREAD_ACP, GetACP},
    {CP_OEMCP, GetOEMCP},
};

// Replaces an alias by the page number behind it, so that the UTF-7 and UTF-8 comparison in
// DefaultCharFor also holds when the system's own page is UTF-8. Other numbers come back
// unchanged.
UINT ResolveCodePage(UINT codePage)
{
    for (const SystemCodePage& page : SystemCodePages)
        if (page.alias == codePage)
            return page.resolve();
    return codePage;
}

// Windows takes no default character for UTF-7 and UTF-8 (it refuses the call with one).
const char* DefaultCharFor(UINT codePage, const char* defaultChar)
{
    const UINT page = ResolveCodePage(codePage);
    return page == CP_UTF7 || page == CP_UTF8 ? nullptr : defaultChar;
}

// The Win32 calls take lengths as int. A larger size would turn negative in the cast, and -1 there
// means zero-terminated input, so the converters stop with an empty result instead.
bool FitsInt(size_t length) { return length <= static_cast<size_t>(INT_MAX); }

} // namespace

// Calls the system twice: without a buffer to learn the length, then to fill a buffer of that
// length. An empty source, a refused call or a source above INT_MAX leaves the destination empty,
// with no error reported.
void CodePageToWide(const encstring<char>& source, widestring& destination)
{
    WipeAndClear(destination);
    if (!FitsInt(source.size()))
        return;
    const UINT codePage = source.CodePage();
    const int sourceLength = static_cast<int>(source.size());
    const int n = MultiByteToWideChar(codePage, 0, source.data(), sourceLength, nullptr, 0);
    if (n <= 0)
        return;
    destination.resize(static_cast<size_t>(n));
    const int written = MultiByteToWideChar(codePage, 0, source.data(), sourceLength, destination.data(), n);
    if (written <= 0)
        WipeAndClear(destination);
    else
        destination.resize(static_cast<size_t>(written));
}

// The destination's own code page, read after its old text is wiped, selects the target encoding.
// The first call counts bytes, not units: U+00E9 gives n = 1 for page 1252 but n = 2 for UTF-8.
void WideToCodePage(const widestring& source, encstring<char>& destination, const char* defaultChar)
{
    WipeAndClear(destination);
    if (!FitsInt(source.size()))
        return;
    const UINT codePage = destination.CodePage();
    const char* const substitute = DefaultCharFor(codePage, defaultChar);
    const int sourceLength = static_cast<int>(source.size());
    const int n = WideCharToMultiByte(codePage, 0, source.data(), sourceLength, nullptr, 0, substitute, nullptr);
    if (n <= 0)
        return;
    destination.resize(static_cast<size_t>(n));
    const int written = WideCharToMultiByte(codePage, 0, source.data(), sourceLength, destination.data(), n,
                                            substitute, nullptr);
    if (written <= 0)
        WipeAndClear(destination);
    else
        destination.resize(static_cast<size_t>(written));
}

void CodePageToUtf8(const cpstring& source, utf8string& destination)
{
    // An invalid source still clears the destination, so old text cannot pass for the result.
    if (!source.IsValid()) {
        WipeAndClear(destination);
        return;
    }
    ScratchText<widestring> wide;
    CodePageToWide(source, wide.text);
    WideToUtf8(wide.text, destination);
}

void Utf8ToCodePage(const utf8string& source, cpstring& destination, const char* defaultChar)
{
    if (!source.IsValid()) {
        WipeAndClear(destination);
        return;
    }
    ScratchText<ucs4string> units;
    Utf8ToUcs4(source, units.text);
    Ucs4ToCodePage(units.text, destination, defaultChar);
}

// defaultChar goes into both steps, since a character can be lost on the way to UTF-16 as well as
// on the way to the code page.
void Ucs4ToCodePage(const ucs4string& source, cpstring& destination, const char* defaultChar)
{
    ScratchText<widestring> wide;
    Ucs4ToWide(source, wide.text, defaultChar);
    WideToCodePage(wide.text, destination, defaultChar);
}

// The source is read completely into wide before the destination is cleared, so both may be the
// same object.
void CodePageToCodePage(const cpstring& source, cpstring& destination, const char* defaultChar)
{
    ScratchText<widestring> wide;
    CodePageToWide(source, wide.text);
    WideToCodePage(wide.text, destination, defaultChar);
}

void AsciiToCodePage(const ascstring& source, cpstring& destination)
{
    ScratchText<widestring> wide;
    AsciiToWide(source, wide.text);
    WideToCodePage(wide.text, destination);
}
