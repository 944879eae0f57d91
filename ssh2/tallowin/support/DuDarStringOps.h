// The settings editor's DuDarString functions: length of a zero-terminated text, an assignment
// that reports a failed allocation, and the byte order the proxy-profile list sorts by.
#pragma once

#include "DuDarLib/DuDarString.h"

#include <windows.h>

// Bytes before the terminating zero; 0 for a null pointer.
DWORD DuDarStrLen(const char* text);

// Nothing when target has failed; takes over a failure of source; else target becomes a copy of
// source's text in exactly the room it needs. Returns target's af_ afterwards (0 = copied).
DWORD AssignDuDarString(DuDarString& target, const DuDarString& source);

// Compares the texts (terminators excluded) as unsigned bytes over the shorter length: -1 or 1 at
// the first difference; when one is a prefix of the other, a's length minus b's.
LONG CompareDuDarStrings(const DuDarString& a, const DuDarString& b);
