// The process's user and the computer as the account functions report them, and the user identifiers.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::accounts {

// The login name of a user id; nullopt when the id has no entry.
std::optional<std::string> UserName(uid_t uid);
// The host name's first label in upper case, cut to MAX_COMPUTERNAME_LENGTH characters.
std::string ComputerName();

// The identifier S-1-22-1-<uid> in its binary form.
std::vector<BYTE> UserSid(uid_t uid);
// The uid an identifier of that form names; nullopt for any other identifier.
std::optional<uid_t> UidOfSid(PSID sid);

// Copies UTF-8 text to a narrow (ANSI code page) or wide caller buffer. Returns the length in characters of
// the converted text without terminator, and copies it (terminated) only when capacity exceeds that length.
DWORD CopyText(const std::string& utf8, LPSTR buffer, DWORD capacity);
DWORD CopyText(const std::string& utf8, LPWSTR buffer, DWORD capacity);

} // namespace platform::accounts
