// The system's English message texts for Win32 and Winsock error codes.
#pragma once

#include <windows.h>

namespace platform {

// The text of the code without its closing line end, or nullptr when the system has none.
// Texts may hold insert sequences (%1) and inner line ends ("\r\n").
const char* SystemMessageText(DWORD code);

} // namespace platform
