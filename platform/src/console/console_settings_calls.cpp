// Modes, the title and the console window (there is none).
#include "console/console_call.h"
#include "console/console_window.h"
#include "console/narrow_text.h"

#include <algorithm>

using namespace platform::console;

namespace {
// Bits outside this mask make SetConsoleMode fail.
constexpr DWORD kInputModes = 0x01FF;
constexpr DWORD kOutputModes = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT | 0x0004 | 0x0008 | 0x0010;
} // namespace

BOOL WINAPI GetConsoleMode(HANDLE hConsoleHandle, LPDWORD lpMode)
{
    if (lpMode == nullptr)
        return InvalidParameter();
    // The handle's kind decides which mode is meant: one input mode for the console, or the mode
    // of the screen buffer behind an output handle.
    if (InputQueue(hConsoleHandle)) {
        Console& console = TheConsole();
        std::lock_guard guard(console.lock);
        *lpMode = console.inputMode;
        return TRUE;
    }
    return OnBuffer(hConsoleHandle, [&](Console&, ScreenBuffer& buffer) {
        *lpMode = buffer.mode;
        return TRUE;
    });
}

BOOL WINAPI SetConsoleMode(HANDLE hConsoleHandle, DWORD dwMode)
{
    if (InputQueue(hConsoleHandle)) {
        // Checked before anything is stored, so a refused call leaves the old mode in force.
        if (dwMode & ~kInputModes)
            return InvalidParameter();
        Console& console = TheConsole();
        std::lock_guard guard(console.lock);
        console.inputMode = dwMode;
        return TRUE;
    }
    // With bad bits, the handle is resolved only to pick the error: an unusable handle is reported
    // as such, ahead of the bad mode.
    if (dwMode & ~kOutputModes)
        return platform::Fail(OutputBuffer(hConsoleHandle) ? DWORD(ERROR_INVALID_PARAMETER) : DWORD(ERROR_INVALID_HANDLE));
    return OnBuffer(hConsoleHandle, [&](Console&, ScreenBuffer& buffer) {
        // The mode belongs to the buffer, so all handles on the same buffer share it.
        buffer.mode = dwMode;
        return TRUE;
    });
}

BOOL WINAPI SetConsoleTitleW(LPCWSTR lpConsoleTitle)
{
    if (lpConsoleTitle == nullptr)
        return InvalidParameter();
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    console.title = lpConsoleTitle;
    // Nothing is written here; RenderNow sends the title ahead of its next draw.
    console.titleChanged = true;
    MarkChanged(console);
    return TRUE;
}

BOOL WINAPI SetConsoleTitleA(LPCSTR lpConsoleTitle)
{
    if (lpConsoleTitle == nullptr)
        return InvalidParameter();
    return SetConsoleTitleW(NarrowToWide(lpConsoleTitle).c_str());
}

DWORD WINAPI GetConsoleTitleW(LPWSTR lpConsoleTitle, DWORD nSize)
{
    // A size of 0 must stop here, as nSize - 1 would wrap round below.
    if (lpConsoleTitle == nullptr || nSize == 0)
        return platform::Fail(ERROR_INVALID_PARAMETER, DWORD(0));
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    // nSize includes the terminator: for a title of 10 units and nSize 5, 4 units and a null are
    // written and 10 is returned.
    const std::size_t copied = std::min<std::size_t>(console.title.size(), nSize - 1);
    std::copy_n(console.title.data(), copied, lpConsoleTitle);
    lpConsoleTitle[copied] = u'\0';
    return DWORD(console.title.size());
}

HWND WINAPI GetConsoleWindow(void) { return nullptr; }
