// The fixed keys that protect passwords in the settings file. The server reads the file with the
// same keys, so every build carries the same defaults; a site that runs its server with other keys
// names a key file in the environment variable SUITE_SETTINGS_KEY_FILE. The file is text, at most
// 4096 bytes, one key a line:
//
//   # comment lines and blank lines are ignored
//   proxyCipherKey = 32 hexadecimal digits
//
// with the names proxyCipherKey, proxyMacKey (proxy-profile passwords), shareCipherKey,
// shareMacKey (share passwords) and accountHashKey (the one-way form of virtual-account
// passwords). A key the file does not name keeps its default; a file with any faulty line is
// refused whole.
#pragma once

#include "DuDarLib/ErrorInfo.h"

#include <windows.h>

enum class SettingsKeyRole { ProxyCipher, ProxyMac, ShareCipher, ShareMac, AccountHash };

inline constexpr DWORD SettingsKeySize = 16;
inline constexpr DWORD SettingsKeyCount = 5;
inline constexpr const char* SettingsKeyFileVariable = "SUITE_SETTINGS_KEY_FILE";

using SettingsKeyTable = BYTE[SettingsKeyCount][SettingsKeySize];

// Takes the keys from the defaults and the key file named by SettingsKeyFileVariable, if any.
// Called once at start-up on the main thread; false with the reason in errors when the file is
// refused (the keys stay as they were).
bool LoadSettingsKeys(ErrorInfo& errors);
// The same with the key file given (null or empty: the defaults alone).
bool LoadSettingsKeysFrom(const char* keyFile, ErrorInfo& errors);

// The 16-byte key of a role. Loads the keys on first use if start-up has not; a refused key file
// then ends the calling thread, so no password is ever protected with keys the site did not mean.
const BYTE* SettingsKey(SettingsKeyRole role);

// Applies the lines of a key file to keys; false with a text naming the line when one is faulty
// (keys are then unchanged).
bool ParseSettingsKeys(const char* text, DWORD length, SettingsKeyTable& keys, ErrorInfo& errors);
