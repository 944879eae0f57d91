// Console state queries, screen and cursor: the real console, or the substitute screen of
// 80 by 25 cells when output is missing or redirected.
#include "dravo/console/Console.h"

#include "dravo/console/ConsoleCall.h"
#include "dravo/console/ConsoleState.h"

using namespace ConsoleInternals;

namespace {

// Also the row length that turns the pending line's column into a row and a cell. It must stay
// equal to the width at which WriteRedirected breaks lines, or the reported row ends would not
// match the written text.
constexpr SHORT SubstituteWidth = 80;
constexpr SHORT SubstituteHeight = 25;

// Output that goes to the real console.
bool HasConsoleOutput()
{
    const ConsoleState& state = State();
    return state.output != nullptr && !IsRedirectedType(state.outputType);
}

} // namespace

// The types land in the shared state, so every member below can rely on them once an object
// exists.
Console::Console() { DetermineTypes(State()); }

// The pending line is shared, so destroying any Console object writes it out and returns the
// column to 0, even while other objects are in use.
Console::~Console()
{
    // An exception that left the destructor would end the program, and writing the line to a file
    // or pipe can raise one.
    try {
        FinishStatusLine();
    } catch (...) {
        // A destructor reports nothing; the next write meets the same failure.
    }
}

HANDLE Console::InputHandle() const { return State().input; }
bool Console::IsInputMissing() const { return State().input == nullptr; }
bool Console::IsOutputMissing() const { return State().output == nullptr; }
DWORD Console::GetInputType() const { return State().inputType; }
DWORD Console::GetOutputType() const { return State().outputType; }
bool Console::IsInputRedirected() const { return IsRedirectedType(State().inputType); }
bool Console::IsOutputRedirected() const { return IsRedirectedType(State().outputType); }

// Callers such as CursorLeft and ClearChars already hold the console lock, so it must be one that
// the same thread can enter again.
CONSOLE_SCREEN_BUFFER_INFO Console::GetScreenBufferInfo()
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (HasConsoleOutput()) {
        ConsoleCall().Check(::GetConsoleScreenBufferInfo(state.output, &info), u"GetConsoleScreenBufferInfo()");
        return info;
    }
    info.dwSize = {SubstituteWidth, SubstituteHeight};
    // The window's edges are inclusive, hence 79 and 24.
    info.srWindow = {0, 0, SubstituteWidth - 1, SubstituteHeight - 1};
    info.dwMaximumWindowSize = {SubstituteWidth, SubstituteHeight};
    // Column 165 reports cell 5 of row 2. Rows count from the start of the pending line, because a
    // line feed sets the column back to 0. With output missing the cursor stays at 0, 0.
    if (state.output != nullptr)
        info.dwCursorPosition = {static_cast<SHORT>(state.column % SubstituteWidth),
                                 static_cast<SHORT>(state.column / SubstituteWidth)};
    return info;
}

SHORT Console::Width() { return GetScreenBufferInfo().dwSize.X; }

// For redirected output the position is ignored and the simulated column does not change; only
// writes, CursorLeft and CursorRight move it.
void Console::SetCursorPosition(COORD position)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (HasConsoleOutput())
        ConsoleCall().Check(::SetConsoleCursorPosition(state.output, position), u"SetConsoleCursorPosition()");
}

void Console::SetTextAttribute(WORD attribute)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (HasConsoleOutput())
        ConsoleCall().Check(::SetConsoleTextAttribute(state.output, attribute), u"SetConsoleTextAttribute()");
}

CONSOLE_CURSOR_INFO Console::GetCursorInfo()
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    // This is the answer when there is no real console: a tenth of a cell, hidden.
    CONSOLE_CURSOR_INFO info{10, FALSE};
    if (HasConsoleOutput())
        ConsoleCall().Check(::GetConsoleCursorInfo(state.output, &info), u"GetConsoleCursorInfo()");
    return info;
}

void Console::SetCursorInfo(const CONSOLE_CURSOR_INFO& info)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (HasConsoleOutput())
        ConsoleCall().Check(::SetConsoleCursorInfo(state.output, &info), u"SetConsoleCursorInfo()");
}

// The console sets size and visibility together, so the current pair is read first and only the
// size replaced. Holding the lock over both calls keeps a ShowCursor on another thread from being
// undone. A real console accepts 1 to 100; anything else raises.
void Console::SetCursorSize(DWORD percent)
{
    CriticalSection::Guard guard(State().consoleLock);
    CONSOLE_CURSOR_INFO info = GetCursorInfo();
    info.dwSize = percent;
    SetCursorInfo(info);
}

void Console::ShowCursor(bool visible)
{
    CriticalSection::Guard guard(State().consoleLock);
    CONSOLE_CURSOR_INFO info = GetCursorInfo();
    info.bVisible = visible ? TRUE : FALSE;
    SetCursorInfo(info);
}

bool Console::CursorLeft(bool withinRow)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (state.output == nullptr)
        return false;
    if (IsOutputRedirected()) {
        // Column 0 has nothing to its left. With withinRow, column 80 is refused too, being the
        // first cell of row 1; without it the step goes to 79, the end of row 0.
        if (state.column == 0 || (withinRow && state.column % SubstituteWidth == 0))
            return false;
        --state.column;
        return true;
    }
    const CONSOLE_SCREEN_BUFFER_INFO info = GetScreenBufferInfo();
    COORD cursor = info.dwCursorPosition;
    if (cursor.X > 0)
        --cursor.X;
    else if (!withinRow && cursor.Y > 0) {
        // Cells count from 0, so the last one in a row of 80 is 79.
        cursor.X = static_cast<SHORT>(info.dwSize.X - 1);
        --cursor.Y;
    } else
        return false;
    SetCursorPosition(cursor);
    return true;
}

bool Console::CursorRight(bool withinRow)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (state.output == nullptr)
        return false;
    if (IsOutputRedirected()) {
        // Column 79 is the last cell of its row. Without withinRow the step to 80 is the start of
        // the next row, and no bottom row stops it.
        if (withinRow && state.column % SubstituteWidth >= SubstituteWidth - 1)
            return false;
        // The column may pass the end of the pending text; PadToColumn fills the gap with spaces
        // before the next character is placed.
        ++state.column;
        return true;
    }
    const CONSOLE_SCREEN_BUFFER_INFO info = GetScreenBufferInfo();
    COORD cursor = info.dwCursorPosition;
    // In the last cell of the bottom row neither branch applies, so the cursor stays and the
    // result is false; the buffer is not scrolled.
    if (cursor.X < info.dwSize.X - 1)
        ++cursor.X;
    else if (!withinRow && cursor.Y < info.dwSize.Y - 1) {
        cursor.X = 0;
        ++cursor.Y;
    } else
        return false;
    SetCursorPosition(cursor);
    return true;
}

void Console::SetOverwriteMode(bool overwrite)
{
    ConsoleState& state = State();
    CriticalSection::Guard guard(state.consoleLock);
    if (state.overwriteMode == overwrite)
        return;
    SetCursorSize(overwrite ? 50 : 10);
    // Stored only after the cursor has changed: if SetCursorSize raises, the old mode remains and
    // the next call tries again instead of returning early.
    state.overwriteMode = overwrite;
}
