// The console-size classes of the console programs: reading a screen buffer's information, and
// giving a console a buffer size and a window size. Both are result objects of the raising policy:
// a failing console call raises KvLib::ConsoleException; a failure whose last error is 0 counts
// as success. Neither owns the console handle.
#pragma once

#include "foundation/KvLibExceptions.h"

// Fills `info` by GetConsoleScreenBufferInfo.
class ConsoleScreenInfo : public KvLib::Win32Result {
public:
    ConsoleScreenInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO& info);
};

// Applies the buffer size first, then the window size, so that a window larger than the old
// buffer fits into the new one. After construction it holds the last failed call, if any.
class ConsoleSizeSetter : public KvLib::Win32Result {
public:
    ConsoleSizeSetter(HANDLE output, COORD bufferSize, COORD windowSize);

    // The buffer becomes `size`; the window is shrunk first where it would not fit.
    void SetBufferSize(HANDLE output, COORD size);
    // The window becomes `size`, moved left or up where it would pass the buffer's edge.
    void SetWindowSize(HANDLE output, COORD size);
};
