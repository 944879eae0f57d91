/*
 * Converts between wide text and bytes in a numbered code page, zeroing the intermediate strings
 * on the way out. Towards bytes, WithNarrowBytes picks the string class for the code page and
 * lends the result to a callback that copies it to its destination. Towards wide text, BytesToWide
 * builds the matching narrow string and calls one of the u16string overloads at the end, which go
 * through a widestring temporary.
 */
#include "ssh2/tallowin/support/CodePageText.h"

#include "foundation/TextConversion.h"
#include "foundation/DuDarRandom.h"
#include "foundation/SecureZero.h"

namespace {

// Zeroes a temporary string's units when it goes out of scope.
template <class String>
class WipeOnExit {
public:
    explicit WipeOnExit(String& text) : m_text(text) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    // The size is read at destruction, so a wiper declared on an empty string still covers the
    // text put in later. Multiplying by the unit size makes it serve wide and narrow strings
    // alike.
    ~WipeOnExit() { SecureZero(m_text.data(), m_text.size() * sizeof(m_text[0])); }

private:
    String& m_text;
};

// Converts a wide temporary into the numbered code page and hands the narrow bytes to use.
template <class Use>
auto WithNarrowBytes(const widestring& text, UINT codePage, Use use)
{
    if (codePage == CodePageUtf8) {
        utf8string narrow;
        WipeOnExit wipe(narrow);
        WideToUtf8(text, narrow);
        // The callback's result is complete before the wiper runs and is returned by value, so it
        // must not be a pointer or view into narrow.
        return use(narrow);
    }
    if (codePage == CodePageAscii) {
        ascstring narrow;
        WipeOnExit wipe(narrow);
        WideToAscii(text, narrow);
        return use(narrow);
    }
    cpstring narrow(codePage);
    WipeOnExit wipe(narrow);
    WideToCodePage(text, narrow);
    return use(narrow);
}

// Copies standard wide text into a widestring and forwards to the overload above; that copy is
// wiped too.
template <class Use>
auto WithNarrowBytes(const std::u16string& text, UINT codePage, Use use)
{
    widestring wide(text.data(), static_cast<DWORD>(text.size()));
    WipeOnExit wipe(wide);
    return WithNarrowBytes(wide, codePage, use);
}

// Runs convert into a wiped widestring temporary and copies the result into destination.
template <class Convert>
void ConvertToStandardWide(std::u16string& destination, Convert convert)
{
    widestring wide;
    WipeOnExit wipe(wide);
    convert(wide);
    // Runs after the conversion, so destination keeps its old text if convert throws, and before
    // the wiper clears wide.
    destination.assign(wide.data(), wide.size());
}

DWORD AssignBytes(datavect<char>& out, const std::string& bytes)
{
    // The length is passed along, so zero bytes inside the text are kept.
    return out.assign(bytes.data(), static_cast<DWORD>(bytes.size()));
}

} // namespace

std::u16string BytesToWide(const char* bytes, DWORD length, UINT codePage)
{
    std::u16string wide;
    if (codePage == CodePageUtf8) {
        utf8string narrow;
        WipeOnExit wipe(narrow);
        narrow.assign(bytes, length);
        Utf8ToWide(narrow, wide);
    } else if (codePage == CodePageAscii) {
        ascstring narrow(bytes, length);
        WipeOnExit wipe(narrow);
        AsciiToWide(narrow, wide);
    } else {
        cpstring narrow(bytes, length, codePage);
        WipeOnExit wipe(narrow);
        CodePageToWide(narrow, wide);
    }
    return wide;
}

DWORD WideToBytes(const widestring& text, UINT codePage, datavect<char>& out)
{
    return WithNarrowBytes(text, codePage, [&out](const std::string& bytes) { return AssignBytes(out, bytes); });
}

DWORD WideToBytes(const std::u16string& text, UINT codePage, datavect<char>& out)
{
    return WithNarrowBytes(text, codePage, [&out](const std::string& bytes) { return AssignBytes(out, bytes); });
}

DWORD WideToSecretBytes(const std::u16string& text, UINT codePage, datavect<char>& out)
{
    // Set before the conversion, so the callback is already in place when the secret bytes arrive.
    out.set_free_callback(WipeWithRandom);
    return WideToBytes(text, codePage, out);
}

std::string WideToStdString(const std::u16string& text, UINT codePage)
{
    return WithNarrowBytes(text, codePage, [](const std::string& bytes) { return bytes; });
}

DWORD WideToDuDarString(const std::u16string& text, UINT codePage, DuDarString& out)
{
    return WithNarrowBytes(text, codePage, [&out](const std::string& bytes) {
        // append adds to what is there, so out is emptied first to have its text replaced.
        out.resize(0);
        return out.append(bytes.data(), static_cast<INT>(bytes.size()));
    });
}

std::u16string Utf8TextToWide(const char* text)
{
    // Null is treated as empty text: length 0 with an empty literal in place of the pointer.
    const DWORD length = text != nullptr ? static_cast<DWORD>(std::char_traits<char>::length(text)) : 0;
    std::u16string wide = BytesToWide(text != nullptr ? text : "", length, CodePageUtf8);
    return wide;
}

void Utf8ToWide(const utf8string& source, std::u16string& destination)
{
    // The widestring argument selects the overload that fills a widestring, so this does not call
    // itself; the two functions below work the same way.
    ConvertToStandardWide(destination, [&source](widestring& wide) { ::Utf8ToWide(source, wide); });
}

void AsciiToWide(const ascstring& source, std::u16string& destination)
{
    ConvertToStandardWide(destination, [&source](widestring& wide) { ::AsciiToWide(source, wide); });
}

void CodePageToWide(const encstring<char>& source, std::u16string& destination)
{
    ConvertToStandardWide(destination, [&source](widestring& wide) { ::CodePageToWide(source, wide); });
}
