// Conversions between wide text and narrow settings texts whose encoding is given by a code-page
// number: 65001 UTF-8, 65502 the program's ASCII, anything else a Windows code page. Every
// temporary text is zeroed before it is released, since these texts may hold secrets.
#pragma once

#include "DuDarLib/DuDarString.h"
#include "DuDarLib/datavect.h"
#include "foundation/TextClasses.h"

#include <windows.h>

#include <string>

std::u16string BytesToWide(const char* bytes, DWORD length, UINT codePage);

// out's contents are replaced by the bytes (no terminator). Returns 0, or the byte count of an
// allocation that failed (then also in out.af_).
DWORD WideToBytes(const widestring& text, UINT codePage, datavect<char>& out);
DWORD WideToBytes(const std::u16string& text, UINT codePage, datavect<char>& out);
// As WideToBytes, into a vector that from now on overwrites every block it gives up with random
// bytes: the plaintext of a secret.
DWORD WideToSecretBytes(const std::u16string& text, UINT codePage, datavect<char>& out);
std::string WideToStdString(const std::u16string& text, UINT codePage);
// out is emptied and gets the bytes and a terminator. Returns 0 or the failed byte count.
DWORD WideToDuDarString(const std::u16string& text, UINT codePage, DuDarString& out);

// A zero-terminated UTF-8 text (null counts as empty).
std::u16string Utf8TextToWide(const char* text);

// The conversions into wide text, with a standard wide string as destination.
void Utf8ToWide(const utf8string& source, std::u16string& destination);
void AsciiToWide(const ascstring& source, std::u16string& destination);
void CodePageToWide(const encstring<char>& source, std::u16string& destination);
