// The console bindings: input records, text output and cell fills on the console, through the wide
// functions of Kernel32Dll on the NT platform and the narrow functions with code-page conversion
// elsewhere, so that callers always work with UTF-16. Failures raise KvLib::ConsoleException with
// the narrow function's name, also when the wide function failed.
#pragma once

#include "foundation/Kernel32Dll.h"
#include "foundation/KvLibExceptions.h"
#include "foundation/TextClasses.h"

namespace KvLib {

// ReadConsoleInputW or PeekConsoleInputW (looked up in `loader`) on NT, else the A forms with each
// key record's character converted from the console output code page ('?' unless it gives exactly
// one unit). Returns the system call's result.
BOOL PeekOrReadConsoleInput(bool read, HANDLE input, INPUT_RECORD* records, DWORD count, DWORD* numberRead,
                            const Kernel32Dll& loader);

// Reads one input record at construction; a failure records "ReadConsoleInputA()" and raises.
class ReadConsoleInputRecord : public Win32Result {
public:
    ReadConsoleInputRecord(HANDLE input, INPUT_RECORD& record);
};

// Writes text at the console's cursor: a widestring when `wide`, else the cpstring in its own code
// page. A failure records "WriteConsoleA()" in `result` and raises. `written` may be null.
void WriteConsoleText(Win32Result& result, bool wide, HANDLE output, const widestring& text, DWORD* written);
void WriteConsoleText(Win32Result& result, bool wide, HANDLE output, const cpstring& text, DWORD* written);

// Fills `length` cells from `start` with one character; a failure records
// "FillConsoleOutputCharacterA()" in `result` and raises. `written` may be null.
void FillConsoleOutputChar(Win32Result& result, HANDLE output, WCHAR character, DWORD length, COORD start,
                           DWORD* written);

} // namespace KvLib
