/*
 * Raises window failures as Crypto++ exceptions and converts text between the ANSI code page and
 * UTF-16.
 */
#include "ssh2/tallowin/pages/WindowErrors.h"

#include "ssh2/tallowin/support/CodePageText.h"

#include <cryptopp/cryptlib.h>

#include <cstring>

void RaiseWindowError(const char* message, const char* operation)
{
    // The error code is read only here, so a caller must make no other Windows call after the
    // failing one, or its code may be overwritten.
    throw CryptoPP::OS_Error(CryptoPP::Exception::OTHER_ERROR, message, operation, static_cast<int>(GetLastError()));
}

void RaiseMissingRoot()
{
    throw CryptoPP::InvalidArgument("lParam must point to a RootEvaluator");
}

widestring AnsiWide(const char* text)
{
    const std::u16string wide = BytesToWide(text, static_cast<DWORD>(std::strlen(text)), CP_ACP);
    return widestring(wide.data(), static_cast<DWORD>(wide.size()));
}

std::string WideAnsi(const std::u16string& text)
{
    return WideToStdString(text, CP_ACP);
}

std::u16string BytesToWideAnsi(const std::string& text)
{
    return BytesToWide(text.data(), static_cast<DWORD>(text.size()), CP_ACP);
}
