// MessageBoxA/W over a replaceable backend; the default writes the box to standard error.
#include "kernel/message_box.h"

#include "kernel/codepage_registry.h"
#include "kernel/fail.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {
namespace {

// Turns MessageBox calls into one call of a replaceable backend. MessageBoxA widens its strings
// and MessageBoxW passes its own on, both to ShowMessageBox, which rejects an unknown button set,
// works out the default button and calls whatever g_backend holds at that moment. That atomic
// pointer is the only changing state, and SetMessageBoxBackend swaps it. The initial backend
// filters control characters, writes to standard error and answers with the default button without
// waiting for anyone.
struct ButtonSet {
    int buttons[3];
    std::size_t count;
};

// Indexed by uType & MB_TYPEMASK.
constexpr ButtonSet kButtonSets[] = {
    {{IDOK}, 1},                             // MB_OK
    {{IDOK, IDCANCEL}, 2},                   // MB_OKCANCEL
    {{IDABORT, IDRETRY, IDIGNORE}, 3},       // MB_ABORTRETRYIGNORE
    {{IDYES, IDNO, IDCANCEL}, 3},            // MB_YESNOCANCEL
    {{IDYES, IDNO}, 2},                      // MB_YESNO
    {{IDRETRY, IDCANCEL}, 2},                // MB_RETRYCANCEL
    {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, 3}, // MB_CANCELTRYCONTINUE
};

// Control characters other than tab and line ends would let a message drive the terminal.
bool IsShown(char16_t unit)
{
    if (unit == u'\t' || unit == u'\r' || unit == u'\n')
        return true;
    // Drops the C0 controls, DEL and the C1 range, so an escape (0x1B) disappears; surrogates
    // pass, which keeps pairs whole for the UTF-8 conversion.
    return unit >= 0x20 && !(unit >= 0x7F && unit <= 0x9F);
}

std::string Printable(std::u16string_view text)
{
    std::u16string shown;
    for (char16_t unit : text)
        if (IsShown(unit))
            shown += unit;
    return WideToUtf8(shown);
}

int WriteToStandardError(HWND, std::u16string_view text, std::u16string_view caption, UINT, int defaultButton)
{
    const std::string box = Printable(caption) + "\n" + Printable(text) + "\n";
    std::fwrite(box.data(), 1, box.size(), stderr);
    std::fflush(stderr);
    return defaultButton;
}

std::atomic<MessageBoxBackend> g_backend{WriteToStandardError};

int ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type)
{
    const UINT set = type & MB_TYPEMASK;
    // The mask leaves 0 to 15 but the table has seven rows, so 7 and above fail with 0 before a
    // backend is called.
    if (set >= std::size(kButtonSets))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    const ButtonSet& buttons = kButtonSets[set];
    const std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    // For MB_YESNO | MB_DEFBUTTON2 (0x104) the row is 4 and the index 1, giving IDNO;
    // MB_DEFBUTTON4 gives index 3, past the row's count, so the first button is used.
    const int defaultButton = buttons.buttons[defaultIndex < buttons.count ? defaultIndex : 0];
    return g_backend.load()(owner, text, caption, type, defaultButton);
}

constexpr char16_t kDefaultCaption[] = u"Error";

} // namespace

MessageBoxBackend SetMessageBoxBackend(MessageBoxBackend backend)
{
    // A null argument is replaced before it is stored, because ShowMessageBox calls the pointer
    // without testing it.
    return g_backend.exchange(backend ? backend : WriteToStandardError);
}

} // namespace platform

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    using namespace platform;
    const std::u16string text = lpText ? AnsiToWide(lpText) : std::u16string();
    const std::u16string caption = lpCaption ? AnsiToWide(lpCaption) : std::u16string(kDefaultCaption);
    return ShowMessageBox(hWnd, text, caption, uType);
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    using namespace platform;
    return ShowMessageBox(hWnd, lpText ? lpText : u"", lpCaption ? lpCaption : kDefaultCaption, uType);
}
