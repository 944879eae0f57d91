// GetConsoleWindow, reached only by name through "Kernel32.dll": the console has no window of its
// own here, so the call always gives null.
#pragma once

#include <windows.h>

HWND WINAPI GetConsoleWindow(void);
