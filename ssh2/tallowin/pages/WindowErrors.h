// The settings editor's window failures: CryptoPP::OS_Error of type OTHER_ERROR with a message, the
// failed Windows operation and the last error code; a dialog procedure reached without its object
// raises CryptoPP::InvalidArgument.
#pragma once

#include <windows.h>

[[noreturn]] void RaiseWindowError(const char* message, const char* operation);
[[noreturn]] void RaiseMissingRoot();


#include "foundation/TextClasses.h"

#include <string>

// Texts between the ANSI code page of the window calls and UTF-16.
widestring AnsiWide(const char* text);
std::string WideAnsi(const std::u16string& text);
std::u16string BytesToWideAnsi(const std::string& text);
// A narrow text in the ANSI code page.
inline cpstring AnsiText(const std::string& text)
{
    return cpstring(text.data(), static_cast<DWORD>(text.size()), GetACP());
}
