// Console bindings over the wide console functions or the narrow ones with code-page conversion.
#include "foundation/ConsoleBindings.h"

#include "foundation/SecureStringHolder.h"
#include "foundation/TextConversion.h"

namespace KvLib {
namespace {

constexpr DWORD kNtPlatform = 2;
constexpr char kUnconvertible = '?';

// The platform test of these bindings: the NT family has the wide console functions.
bool IsNtPlatform()
{
    // GetVersionExA refuses a structure whose size field is not set. A failed call counts as not
    // NT and so selects the narrow functions.
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == kNtPlatform;
}

// Ends a console call on `result`: a failure is recorded there under `name` and raised.
class ConsoleCall : public FileResult {
public:
    // The outcome is copied into the caller's result before the throw, so whoever catches the
    // exception finds the error there too. On success the caller's result is left untouched.
    void Finish(Win32Result& result, BOOL ok, const char16_t* name)
    {
        Conclude<ConsoleException>(!ok, name);
        if (Failed()) {
            result.Assign(*this);
            throw ConsoleException(result);
        }
    }
};

// One byte of the console output code page as one unit, else '?'.
WCHAR CharacterOfByte(char byte)
{
    widestring wide;
    CodePageToWide(cpstring(&byte, 1, GetConsoleOutputCP()), wide);
    return wide.size() == 1 ? wide[0] : WCHAR(kUnconvertible);
}

// One unit in the console input code page as one byte, else '?'.
char ByteOfCharacter(WCHAR character)
{
    // A character that needs several bytes cannot be passed as the single CHAR of the narrow fill
    // function: U+3042 in page 932 becomes the two bytes 82 A0, so '?' is returned.
    cpstring narrow(GetConsoleCP());
    WideToCodePage(widestring(&character, 1), narrow);
    return narrow.size() == 1 ? narrow[0] : kUnconvertible;
}

void WriteNarrow(Win32Result& result, HANDLE output, cpstring& converted, DWORD* written)
{
    SecureCpStringHolder wipe(converted, false, true);
    DWORD count = 0;
    // An invalid or empty string gives length 0, yet the call is still made, so a bad handle is
    // reported for it as well. Otherwise the bytes that Text() skips are taken off: 8 bytes
    // beginning with a 3-byte mark give length 5.
    const bool usable = converted.IsValid() && !converted.empty();
    const char* text = converted.Text(); // behind any byte-order mark
    const DWORD length = usable ? DWORD(converted.size() - std::size_t(text - converted.data())) : 0;
    // The number written refers to the converted text, not to the UTF-16 units the caller passed
    // in. The local count stands in when the caller wants no number.
    ConsoleCall().Finish(result, WriteConsoleA(output, text, length, written ? written : &count, nullptr), u"WriteConsoleA()");
}

} // namespace

BOOL PeekOrReadConsoleInput(bool read, HANDLE input, INPUT_RECORD* records, DWORD count, DWORD* numberRead,
                            const Kernel32Dll& loader)
{
    if (IsNtPlatform()) {
        auto* call = read ? loader.Lookup<decltype(::ReadConsoleInputW)>("ReadConsoleInputW")
                          : loader.Lookup<decltype(::PeekConsoleInputW)>("PeekConsoleInputW");
        return call(input, records, count, numberRead);
    }
    const BOOL ok = read ? ReadConsoleInputA(input, records, count, numberRead)
                         : PeekConsoleInputA(input, records, count, numberRead);
    // The records and *numberRead hold usable data only after a successful call. numberRead must
    // not be null here.
    if (ok)
        for (DWORD i = 0; i < *numberRead; ++i)
            if (records[i].EventType == KEY_EVENT) {
                // uChar is a union, so the byte is passed by value before UnicodeChar overwrites
                // it. Records of other event types keep different data in the same memory and must
                // stay as they are.
                auto& ch = records[i].Event.KeyEvent.uChar;
                ch.UnicodeChar = CharacterOfByte(ch.AsciiChar);
            }
    return ok;
}

ReadConsoleInputRecord::ReadConsoleInputRecord(HANDLE input, INPUT_RECORD& record)
{
    // Reading waits until at least one record is available, so the constructor can block. The
    // outcome is concluded on this object itself, without a ConsoleCall.
    DWORD read = 0;
    const BOOL ok = PeekOrReadConsoleInput(true, input, &record, 1, &read, Kernel32Dll::Instance());
    Conclude<ConsoleException>(!ok, u"ReadConsoleInputA()");
}

void WriteConsoleText(Win32Result& result, bool wide, HANDLE output, const widestring& text, DWORD* written)
{
    // Asking for wide output is not enough: off the NT platform the text falls through to the
    // conversion and WriteNarrow.
    if (wide && IsNtPlatform()) {
        DWORD count = 0;
        auto* call = Kernel32Dll::Instance().Lookup<decltype(::WriteConsoleW)>("WriteConsoleW");
        ConsoleCall().Finish(result, call(output, text.data(), DWORD(text.size()), written ? written : &count, nullptr),
                             u"WriteConsoleA()");
        return;
    }
    cpstring converted(GetConsoleCP());
    WideToCodePage(text, converted);
    WriteNarrow(result, output, converted, written);
}

void WriteConsoleText(Win32Result& result, bool wide, HANDLE output, const cpstring& text, DWORD* written)
{
    // The platform test is left to the widestring overload, which may convert the text back to a
    // narrow page. *written then counts UTF-16 units on NT and narrow text elsewhere.
    if (wide) {
        widestring converted;
        CodePageToWide(text, converted);
        WriteConsoleText(result, true, output, converted, written);
        return;
    }
    cpstring converted(GetConsoleCP());
    CodePageToCodePage(text, converted);
    WriteNarrow(result, output, converted, written);
}

void FillConsoleOutputChar(Win32Result& result, HANDLE output, WCHAR character, DWORD length, COORD start,
                           DWORD* written)
{
    DWORD count = 0;
    // Both branches only store their result, so that one Finish records and raises for either
    // function.
    BOOL ok;
    if (IsNtPlatform()) {
        auto* call = Kernel32Dll::Instance().Lookup<decltype(::FillConsoleOutputCharacterW)>("FillConsoleOutputCharacterW");
        ok = call(output, character, length, start, written ? written : &count);
    } else {
        ok = FillConsoleOutputCharacterA(output, ByteOfCharacter(character), length, start, written ? written : &count);
    }
    ConsoleCall().Finish(result, ok, u"FillConsoleOutputCharacterA()");
}

} // namespace KvLib
