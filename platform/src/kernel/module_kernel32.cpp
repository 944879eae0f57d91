// "Kernel32.dll": the functions that callers look up by name rather than call (the wide file, directory and
// console functions, TryEnterCriticalSection). Every function listed here must exist in the layer; a function
// joins the list when its family lands.
#include "console/console_window.h"
#include "kernel/module_table.h"

namespace platform {

const ModuleDefinition& Kernel32Module()
{
    static const ModuleDefinition module{
        "Kernel32.dll",
        {
            Export("CreateDirectoryW", CreateDirectoryW),
            Export("CreateFileW", CreateFileW),
            Export("DeleteFileW", DeleteFileW),
            Export("FindFirstFileW", FindFirstFileW),
            Export("FillConsoleOutputCharacterW", FillConsoleOutputCharacterW),
            Export("FindNextFileW", FindNextFileW),
            Export("GetComputerNameW", GetComputerNameW),
            Export("GetConsoleWindow", GetConsoleWindow),
            Export("GetCurrentDirectoryW", GetCurrentDirectoryW),
            Export("GetFileAttributesW", GetFileAttributesW),
            Export("GetFullPathNameW", GetFullPathNameW),
            Export("MoveFileW", MoveFileW),
            Export("PeekConsoleInputW", PeekConsoleInputW),
            Export("ReadConsoleInputW", ReadConsoleInputW),
            Export("ReadConsoleOutputCharacterW", ReadConsoleOutputCharacterW),
            Export("RemoveDirectoryW", RemoveDirectoryW),
            Export("SetCurrentDirectoryW", SetCurrentDirectoryW),
            Export("TryEnterCriticalSection", TryEnterCriticalSection),
            Export("WriteConsoleOutputCharacterW", WriteConsoleOutputCharacterW),
            Export("WriteConsoleOutputW", WriteConsoleOutputW),
            Export("WriteConsoleW", WriteConsoleW),
        },
        true,
    };
    return module;
}

} // namespace platform
