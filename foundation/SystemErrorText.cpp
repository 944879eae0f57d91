// System error texts: FormatMessage first, the built-in table only when it fails.
#include "foundation/SystemErrorText.h"

#include "foundation/BuiltInErrorText.h"
#include "foundation/TextConversion.h"

#include <cstdio>

namespace {

constexpr DWORD kLargestDecimalLabel = 99999;
// IGNORE_INSERTS leaves %1 and the like as text; no arguments are passed to fill them.
constexpr DWORD kSystemMessageFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
constexpr DWORD kSystemDefaultLanguage = 0x0800;

// The system's message for code without trailing line ends; false when it has none.
bool FormatSystemMessage(DWORD code, cpstring& text)
{
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a buffer of its own in the pointer passed as the
    // text argument, and LocalFree must release it.
    const DWORD length = FormatMessageA(kSystemMessageFlags, nullptr, code, kSystemDefaultLanguage,
                                        reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr)
        return false;
    text.assign(buffer, length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return true;
}

} // namespace

ascstring WindowsErrorLabel(DWORD code)
{
    char label[32];
    // 5 gives "Windows error 5" and 100000 gives "Windows error 0x000186a0"; the longest label
    // takes 25 of the 32 bytes.
    std::snprintf(label, sizeof(label), code <= kLargestDecimalLabel ? "Windows error %lu" : "Windows error 0x%08lx",
                  static_cast<unsigned long>(code));
    return ascstring(label, ascstring::UpToZero);
}

cpstring SystemErrorText(DWORD code)
{
    // FormatMessageA writes in the ANSI code page, so the text is tagged with that one.
    cpstring text(GetACP());
    if (!FormatSystemMessage(code, text))
        text.assign(BuiltInErrorText(code));
    return text;
}

widestring SystemErrorTextWide(DWORD code) { return ToWideString(SystemErrorText(code)); }

widestring SystemErrorMessage(DWORD code)
{
    widestring message = ToWideString(WindowsErrorLabel(code));
    const widestring text = SystemErrorTextWide(code);
    // Without a text the label stands alone, with no dangling colon.
    if (!text.empty()) {
        message += u": ";
        message += text;
    }
    return message;
}
