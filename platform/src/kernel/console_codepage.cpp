// The console's input and output code pages: process-wide settings that start as the OEM code page.
#include <windows.h>

#include "kernel/fail.h"

#include <atomic>

namespace {

// Keeps the console's two code pages in atomics, so threads may read and set them without a lock.
// Until a set call succeeds, each read asks GetOEMCP again.
constexpr UINT kNotSet = 0;

std::atomic<UINT> g_inputCodePage{kNotSet};
std::atomic<UINT> g_outputCodePage{kNotSet};

UINT Current(const std::atomic<UINT>& setting)
{
    const UINT value = setting.load();
    return value == kNotSet ? GetOEMCP() : value;
}

BOOL Set(std::atomic<UINT>& setting, UINT codePage)
{
    // Pseudo numbers are refused here, so CP_ACP, which is 0, is never stored and mistaken for
    // kNotSet.
    if (!IsValidCodePage(codePage))
        return platform::Fail(ERROR_INVALID_PARAMETER);
    setting.store(codePage);
    return TRUE;
}

} // namespace

UINT WINAPI GetConsoleCP() { return Current(g_inputCodePage); }
UINT WINAPI GetConsoleOutputCP() { return Current(g_outputCodePage); }
BOOL WINAPI SetConsoleCP(UINT wCodePageID) { return Set(g_inputCodePage, wCodePageID); }
BOOL WINAPI SetConsoleOutputCP(UINT wCodePageID) { return Set(g_outputCodePage, wCodePageID); }
