// The process-wide console state and the type of each standard handle.
#include "dravo/console/ConsoleState.h"

#include "dravo/console/Console.h"

#include "foundation/KvLibFile.h"

namespace ConsoleInternals {
namespace {

HANDLE StandardHandle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

DWORD TypeOf(HANDLE handle)
{
    if (handle == nullptr)
        return TypeUnknown;
    DWORD type = TypeUnknown;
    KvLib::File(handle).GetType(type);
    // A character device that is no console (the null device, a printer port) takes text as a
    // file does; console calls on it would only fail.
    DWORD mode = 0;
    if (type == TypeCharacter && !GetConsoleMode(handle, &mode))
        return TypeDisk;
    return type <= TypePipe ? type : TypeUnknown;
}

// Writes a pending redirected line at exit, after every other static object that may write.
struct FlushAtExit {
    ~FlushAtExit()
    {
        try {
            Console().FinishStatusLine();
        } catch (...) {
            // The output has gone; nothing is left to tell.
        }
    }
};

} // namespace

ConsoleState::ConsoleState() : input(StandardHandle(STD_INPUT_HANDLE)), output(StandardHandle(STD_OUTPUT_HANDLE)) {}

ConsoleState& State()
{
    static ConsoleState* state = new ConsoleState; // never destroyed: written to during exit
    static FlushAtExit flush;
    return *state;
}

void DetermineTypes(ConsoleState& state)
{
    CriticalSection::Guard guard(state.consoleLock);
    if (state.typesKnown)
        return;
    state.inputType = TypeOf(state.input);
    state.outputType = TypeOf(state.output);
    state.typesKnown = true;
}

} // namespace ConsoleInternals

