// The text of an error code when the system has none: a built-in English text for common Windows
// and Winsock codes, else "Error code 0x<lower-case hex> received.".
#pragma once

#include <windows.h>

#include <string>

std::string BuiltInErrorText(DWORD code);
