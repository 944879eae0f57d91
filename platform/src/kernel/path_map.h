// The one place where Windows paths become Linux paths.
// "\" and "/" both separate; a leading drive letter ("C:") is dropped, so "C:\x\y" is "/x/y" and
// "C:x" is "x"; "\x" is "/x"; relative paths stay relative to the current directory; case is kept.
// Paths handed back to callers (full paths, the current directory) use "/" as Linux gives them.
// Narrow paths are taken as UTF-8 bytes, the file-name encoding; wide paths are converted here.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What UTF-16 to UTF-8 does with a surrogate that is not part of a pair.
enum class LoneSurrogates {
    Refuse, // the conversion fails
    Keep,   // encoded as its own code point (three bytes), so distinct texts stay distinct
};

// UTF-16 to UTF-8; false when the text holds a lone surrogate and `lone` refuses it.
bool Utf16ToUtf8(std::u16string_view text, std::string& out, LoneSurrogates lone = LoneSurrogates::Refuse);

// UTF-8 to UTF-16; a byte that does not belong to a valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// The Linux form of a Windows path (rules above).
std::string MapPath(std::string_view windowsPath);

// A path argument of a layer call, mapped. Null pointers fail with ERROR_INVALID_PARAMETER,
// wide texts with a lone surrogate with ERROR_INVALID_NAME; the last error is then set.
std::optional<std::string> PathArgument(LPCSTR path);
std::optional<std::string> PathArgument(LPCWSTR path);

// The absolute form of a mapped path over the current directory, with "." and ".." resolved
// by name and repeated separators folded; a trailing separator is kept. Fails (last error set)
// only when the current directory cannot be read.
std::optional<std::string> AbsolutePath(const std::string& linuxPath);

// The current directory; nullopt with the last error set when it cannot be read.
std::optional<std::string> CurrentDirectory();

// Copies UTF-8 text to a narrow or wide caller buffer of `capacity` characters. Returns the
// length without the terminator when it fits, else the size needed with it (buffer untouched).
DWORD CopyToCaller(const std::string& utf8, LPSTR buffer, DWORD capacity);
DWORD CopyToCaller(const std::string& utf8, LPWSTR buffer, DWORD capacity);

} // namespace platform
