// The settings editor's length of a zero-terminated text (its DuDarString assignment and comparison
// are DuDarString's members).
#pragma once

#include <windows.h>

// Bytes before the terminating zero; 0 for a null pointer.
DWORD DuDarStrLen(const char* text);
