// Screen-buffer geometry, cursor and attribute calls, and making buffers.
#include "console/console_call.h"

#include <algorithm>

using namespace platform::console;

// Creates, selects, measures and changes screen buffers. Apart from creating and selecting, the
// calls run a lambda through OnBuffer, which hands it the console and the buffer for the handle.
// Changes to size, window, cursor position or cursor look end with Touched, while selecting
// another buffer takes the console lock itself and ends with MarkChanged. Pointers are tested
// before OnBuffer is entered, and values that depend on the buffer inside the lambda.
HANDLE WINAPI CreateConsoleScreenBuffer(DWORD, DWORD, const void*, DWORD dwFlags, LPVOID)
{
    if (dwFlags != CONSOLE_TEXTMODE_BUFFER)
        return platform::Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    Console& console = TheConsole();
    std::shared_ptr<ScreenBuffer> buffer;
    {
        // The active buffer's size, with a window of its window's size at the top-left corner.
        std::lock_guard guard(console.lock);
        const SMALL_RECT& window = console.active->window;
        // Window edges are inclusive, hence the + 1: edges 0 and 79 make 80 columns.
        buffer = std::make_shared<ScreenBuffer>(console.active->Size(),
                                                COORD{SHORT(window.Right - window.Left + 1), SHORT(window.Bottom - window.Top + 1)});
        AddBuffer(console, buffer);
    }
    HANDLE handle = NewOutputHandle(std::move(buffer));
    // Failure is reported as INVALID_HANDLE_VALUE, as for a wrong dwFlags, so a null handle is
    // translated.
    return handle ? handle : INVALID_HANDLE_VALUE;
}

BOOL WINAPI SetConsoleActiveScreenBuffer(HANDLE hConsoleOutput)
{
    std::shared_ptr<ScreenBuffer> buffer = OutputBuffer(hConsoleOutput);
    if (!buffer)
        return FALSE;
    Console& console = TheConsole();
    std::lock_guard guard(console.lock);
    // Selecting the buffer that is already active changes nothing and marks nothing.
    if (console.active != buffer) {
        console.active = std::move(buffer);
        if (console.renderer)
            console.renderer->Forget();
        MarkChanged(console);
    }
    return TRUE;
}

BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput, PCONSOLE_SCREEN_BUFFER_INFO lpInfo)
{
    if (lpInfo == nullptr)
        return InvalidParameter();
    return OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer& buffer) {
        lpInfo->dwSize = buffer.Size();
        lpInfo->dwCursorPosition = buffer.cursor;
        lpInfo->wAttributes = buffer.attribute;
        lpInfo->srWindow = buffer.window;
        // The largest window is bounded by both buffer and terminal: a 120 by 300 buffer in an 80
        // by 25 terminal gives 80 by 25.
        lpInfo->dwMaximumWindowSize = {std::min(buffer.Size().X, console.terminalSize.X),
                                       std::min(buffer.Size().Y, console.terminalSize.Y)};
        return TRUE;
    });
}

BOOL WINAPI SetConsoleScreenBufferSize(HANDLE hConsoleOutput, COORD dwSize)
{
    return OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer& buffer) {
        if (!buffer.Resize(dwSize))
            return InvalidParameter();
        Touched(console, buffer);
        return TRUE;
    });
}

BOOL WINAPI SetConsoleWindowInfo(HANDLE hConsoleOutput, BOOL bAbsolute, const SMALL_RECT* lpConsoleWindow)
{
    if (lpConsoleWindow == nullptr)
        return InvalidParameter();
    return OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer& buffer) {
        SMALL_RECT window = *lpConsoleWindow;
        // Relative edges are offsets to the current ones: {0, 5, 0, 5} moves a window of rows 0 to
        // 24 to rows 5 to 29, the size unchanged.
        if (!bAbsolute) {
            const SMALL_RECT& now = buffer.window;
            window = {SHORT(now.Left + window.Left), SHORT(now.Top + window.Top), SHORT(now.Right + window.Right),
                      SHORT(now.Bottom + window.Bottom)};
        }
        // SetWindow comes last, so a window larger than the terminal is refused before the buffer
        // is asked to take it.
        if (window.Right - window.Left + 1 > console.terminalSize.X
            || window.Bottom - window.Top + 1 > console.terminalSize.Y || !buffer.SetWindow(window))
            return InvalidParameter();
        Touched(console, buffer);
        return TRUE;
    });
}

COORD WINAPI GetLargestConsoleWindowSize(HANDLE hConsoleOutput)
{
    // Stays 0 by 0 when the lambda does not run, which is how the return value shows failure.
    COORD size{0, 0};
    OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer&) {
        size = console.terminalSize;
        return TRUE;
    });
    return size;
}

BOOL WINAPI SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition)
{
    return OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer& buffer) {
        if (!buffer.Contains(dwCursorPosition))
            return InvalidParameter();
        buffer.cursor = dwCursorPosition;
        SMALL_RECT& window = buffer.window;
        // Edge differences, one less than the cell counts, so that Left + width is again the
        // inclusive right edge.
        const SHORT width = SHORT(window.Right - window.Left), height = SHORT(window.Bottom - window.Top);
        if (dwCursorPosition.X < window.Left || dwCursorPosition.X > window.Right) {
            // Scrolls the window so that the cursor lands on its right edge, kept inside the
            // buffer: edges 0 to 79 in 200 columns with the cursor at 100 give 21 to 100. From 50
            // to 129 with the cursor at 10, -69 is raised to 0.
            window.Left = std::clamp<SHORT>(SHORT(dwCursorPosition.X - width), 0, SHORT(buffer.Size().X - 1 - width));
            window.Right = SHORT(window.Left + width);
        }
        if (dwCursorPosition.Y < window.Top || dwCursorPosition.Y > window.Bottom) {
            // Same for rows: 0 to 24 in a 300-row buffer with the cursor at 30 becomes 6 to 30.
            window.Top = std::clamp<SHORT>(SHORT(dwCursorPosition.Y - height), 0, SHORT(buffer.Size().Y - 1 - height));
            window.Bottom = SHORT(window.Top + height);
        }
        Touched(console, buffer);
        return TRUE;
    });
}

BOOL WINAPI GetConsoleCursorInfo(HANDLE hConsoleOutput, PCONSOLE_CURSOR_INFO lpConsoleCursorInfo)
{
    if (lpConsoleCursorInfo == nullptr)
        return InvalidParameter();
    return OnBuffer(hConsoleOutput, [&](Console&, ScreenBuffer& buffer) {
        *lpConsoleCursorInfo = buffer.cursorInfo;
        return TRUE;
    });
}

BOOL WINAPI SetConsoleCursorInfo(HANDLE hConsoleOutput, const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo)
{
    if (lpConsoleCursorInfo == nullptr || lpConsoleCursorInfo->dwSize < 1 || lpConsoleCursorInfo->dwSize > 100)
        return InvalidParameter();
    return OnBuffer(hConsoleOutput, [&](Console& console, ScreenBuffer& buffer) {
        buffer.cursorInfo = *lpConsoleCursorInfo;
        Touched(console, buffer);
        return TRUE;
    });
}

BOOL WINAPI SetConsoleTextAttribute(HANDLE hConsoleOutput, WORD wAttributes)
{
    return OnBuffer(hConsoleOutput, [&](Console&, ScreenBuffer& buffer) {
        // Only stored in the buffer; existing cells keep their attributes, so no change is
        // reported through Touched.
        buffer.attribute = wAttributes;
        return TRUE;
    });
}
