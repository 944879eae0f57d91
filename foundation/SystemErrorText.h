// Texts of Windows and Winsock error codes: the system's own message, else a built-in English
// text for common codes, else "Error code 0x<hex> received.".
#pragma once

#include "foundation/TextClasses.h"

// "Windows error <decimal>" for codes up to 99999, else "Windows error 0x<8 hex digits>".
ascstring WindowsErrorLabel(DWORD code);
// The system text of code in the ANSI code page, without trailing line ends.
cpstring SystemErrorText(DWORD code);
// SystemErrorText as UTF-16.
widestring SystemErrorTextWide(DWORD code);
// WindowsErrorLabel, then ": " and SystemErrorTextWide when that is not empty.
widestring SystemErrorMessage(DWORD code);
