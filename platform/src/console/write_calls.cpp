// WriteConsoleW and WriteConsoleA: processed text at the cursor.
#include "console/console_call.h"
#include "console/narrow_text.h"

using namespace platform::console;

// Writes text to a screen buffer through OnBuffer. WriteConsoleA converts its bytes to UTF-16 and
// calls WriteConsoleW, so the buffer, the bells and the notice to Touched are handled in one
// place.
BOOL WINAPI WriteConsoleW(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                          LPDWORD lpNumberOfCharsWritten, LPVOID)
{
    if (lpBuffer == nullptr && nNumberOfCharsToWrite > 0)
        return InvalidParameter();
    return OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer& buffer) {
        const DWORD bells = buffer.WriteText(
            std::u16string_view(static_cast<const char16_t*>(lpBuffer), nNumberOfCharsToWrite));
        // Bells in a buffer that is not the active one are dropped.
        if (console.active.get() == &buffer)
            console.bells += bells;
        if (lpNumberOfCharsWritten != nullptr)
            *lpNumberOfCharsWritten = nNumberOfCharsToWrite;
        Touched(console, buffer);
        return TRUE;
    });
}

BOOL WINAPI WriteConsoleA(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                          LPDWORD lpNumberOfCharsWritten, LPVOID)
{
    if (lpBuffer == nullptr && nNumberOfCharsToWrite > 0)
        return InvalidParameter();
    const std::u16string wide = NarrowToWide(std::string_view(static_cast<const char*>(lpBuffer), nNumberOfCharsToWrite));
    // The count of UTF-16 units can differ from the count of bytes, so no count is asked for here
    // and the caller's own byte count is reported below.
    if (!WriteConsoleW(hConsoleOutput, wide.data(), DWORD(wide.size()), nullptr, nullptr))
        return FALSE;
    if (lpNumberOfCharsWritten != nullptr)
        *lpNumberOfCharsWritten = nNumberOfCharsToWrite;
    return TRUE;
}
