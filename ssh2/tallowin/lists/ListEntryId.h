// Entry ids as the list language writes them: decimal numbers, never 0, and the full path of an
// entry (the list's path, ".", the id).
#pragma once

#include <windows.h>

#include <string>

// id := the number text stands for: optional leading white space and "+", then decimal digits
// up to the end, not 0 and not above 0xFFFFFFFF. False for anything else, id then unchanged.
bool ReadEntryId(const std::u16string& text, DWORD& id);

// The entry's path below the list's path (the id alone for an empty list path).
std::u16string EntryPath(const std::u16string& listPath, DWORD id);
