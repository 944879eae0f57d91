// Console buffer and window sizes (signed 16-bit arithmetic, as the console's coordinates).
#include "foundation/ConsoleSize.h"

using KvLib::ConsoleException;

ConsoleScreenInfo::ConsoleScreenInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info)
{
    Conclude<ConsoleException>(!GetConsoleScreenBufferInfo(output, &info), u"GetConsoleScreenBufferInfo()");
}

ConsoleSizeSetter::ConsoleSizeSetter(HANDLE output, COORD bufferSize, COORD windowSize)
{
    SetBufferSize(output, bufferSize);
    // The window is sized only after the buffer step left no error, because SetWindowSize measures
    // against the new buffer.
    if (ErrorCode() == 0)
        SetWindowSize(output, windowSize);
}

void ConsoleSizeSetter::SetBufferSize(HANDLE output, COORD size)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    Assign(ConsoleScreenInfo(output, info));
    SMALL_RECT window = info.srWindow;
    bool changed = false;
    // Windows refuses a buffer smaller than the window, so the window shrinks first. The edges are
    // inclusive, hence the + 1 and - 1: a window from 0 to 119 is 120 wide, and for size.X = 80
    // its Right becomes 79.
    if (SHORT(window.Right - window.Left + 1) > size.X) {
        window.Right = SHORT(window.Left + size.X - 1);
        changed = true;
    }
    if (SHORT(window.Bottom - window.Top + 1) > size.Y) {
        window.Bottom = SHORT(window.Top + size.Y - 1);
        changed = true;
    }
    if (changed)
        Conclude<ConsoleException>(!SetConsoleWindowInfo(output, TRUE, &window), u"SetConsoleWindowInfo()");
    Conclude<ConsoleException>(!SetConsoleScreenBufferSize(output, size), u"SetConsoleScreenBufferSize()");
}

void ConsoleSizeSetter::SetWindowSize(HANDLE output, COORD size)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    Assign(ConsoleScreenInfo(output, info));
    const COORD buffer = info.dwSize;
    Assign(ConsoleScreenInfo(output, info));
    SMALL_RECT window{info.srWindow.Left, info.srWindow.Top, 0, 0};
    // Keeps the window's left edge if the new width fits from there, else aligns it with the
    // buffer's right edge. With a buffer 100 wide, Left 30 and size.X 80, 110 passes 100, so Left
    // becomes 20 and Right 99. The size must not exceed the buffer, or Left would turn negative.
    if (window.Left + size.X > buffer.X) {
        window.Left = SHORT(buffer.X - size.X);
        window.Right = SHORT(buffer.X - 1);
    } else {
        window.Right = SHORT(window.Left + size.X - 1);
    }
    if (window.Top + size.Y > buffer.Y) {
        window.Top = SHORT(buffer.Y - size.Y);
        window.Bottom = SHORT(buffer.Y - 1);
    } else {
        window.Bottom = SHORT(window.Top + size.Y - 1);
    }
    Conclude<ConsoleException>(!SetConsoleWindowInfo(output, TRUE, &window), u"SetConsoleWindowInfo()");
}
