/*
 * Holds the process-wide table of settings keys and fills it from built-in defaults and an
 * optional key file. A load works on a local table: defaults first, then the file's lines on top,
 * and only a fully accepted result is copied into g_state. SettingsKey hands out pointers into
 * g_state and triggers the load itself if none has succeeded yet. Errors travel as texts in
 * ErrorInfo alongside a false return.
 */
#include "ssh2/tallowin/support/SettingsKeys.h"

#include "foundation/AssertionFailed.h"
#include "foundation/KvLibHandle.h"
#include "foundation/SecureZero.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD MaxKeyFileBytes = 4096;

// Ties the name written in a key file to its default value; the position in kDefaults is the role
// number used to index every key table.
struct KeyDefault {
    const char* name;
    BYTE value[SettingsKeySize];
};

// In the order of SettingsKeyRole. These values are part of the settings file format.
const KeyDefault kDefaults[SettingsKeyCount] = {
    {"proxyCipherKey", {0xB6, 0xC5, 0xA7, 0x28, 0x8F, 0x0A, 0xBE, 0xDA, 0xF3, 0xBA, 0xE5, 0xD2, 0x7A, 0x67, 0x91, 0xC8}},
    {"proxyMacKey", {0xC1, 0xEE, 0x6B, 0xE5, 0xC0, 0xB5, 0xF7, 0x8B, 0x3A, 0xE8, 0xAC, 0x57, 0x89, 0x0E, 0x27, 0x77}},
    {"shareCipherKey", {0x1E, 0xCD, 0xA6, 0x93, 0x01, 0xCB, 0x0F, 0x56, 0x4D, 0xD2, 0x6C, 0xCF, 0xE1, 0x0E, 0xA2, 0x25}},
    {"shareMacKey", {0x63, 0x61, 0xB9, 0x59, 0xB3, 0x30, 0xE9, 0x66, 0x91, 0x58, 0x69, 0xCF, 0x92, 0x56, 0x01, 0x1C}},
    {"accountHashKey", {0x22, 0xC1, 0x26, 0xF1, 0x6D, 0x46, 0xB4, 0xE8, 0x24, 0x8D, 0xC6, 0xF1, 0xEE, 0xAA, 0x6C, 0x9B}},
};

struct KeyState {
    bool loaded = false;
    SettingsKeyTable keys;
};

// Nothing here locks this state, so the start-up load has to finish before other threads ask for
// keys.
KeyState g_state;

void AddLineError(ErrorInfo& errors, DWORD line, const std::string& reason)
{
    const std::string text = "Settings key file: line " + std::to_string(line) + ": " + reason;
    errors.AddError(text.c_str());
}

// Carriage return counts as blank, so files with CR LF line ends parse like those with LF alone.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& s)
{
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first]))
        ++first;
    while (last > first && IsBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// May leave key partly overwritten when a later digit is bad, so callers must pass a table they
// can throw away.
bool DecodeKey(const std::string& hex, BYTE (&key)[SettingsKeySize])
{
    if (hex.size() != 2 * SettingsKeySize)
        return false;
    for (DWORD i = 0; i < SettingsKeySize; ++i) {
        const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For example, "7f" gives 7 * 16 + 15 = 127.
        key[i] = static_cast<BYTE>(high * 16 + low);
    }
    return true;
}

int FindRole(const std::string& name)
{
    for (DWORD role = 0; role < SettingsKeyCount; ++role) {
        if (name == kDefaults[role].name)
            return static_cast<int>(role);
    }
    return -1;
}

// Applies one non-blank line; false with its text added when the line is faulty.
bool ApplyLine(const std::string& line, DWORD number, SettingsKeyTable& keys, bool (&given)[SettingsKeyCount],
               ErrorInfo& errors)
{
    // The first '=' splits the line; a second one would land in the value and fail the digit
    // check.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        AddLineError(errors, number, "expected name = 32 hexadecimal digits");
        return false;
    }
    const std::string name = Trim(line.substr(0, equals));
    const int role = FindRole(name);
    if (role < 0) {
        AddLineError(errors, number, "unknown key name '" + name + "'");
        return false;
    }
    // Tested before decoding, so a repeated name is refused without touching the value already
    // taken.
    if (given[role]) {
        AddLineError(errors, number, "key '" + name + "' given twice");
        return false;
    }
    std::string hex = Trim(line.substr(equals + 1));
    const bool decoded = DecodeKey(hex, keys[role]);
    // Wiped before the result is looked at, so the faulty path clears the digits too. The error
    // texts name the key but do not quote its value.
    SecureZero(hex.data(), hex.size());
    if (!decoded) {
        AddLineError(errors, number, "key '" + name + "' is not 32 hexadecimal digits");
        return false;
    }
    given[role] = true;
    return true;
}

// Reads at most MaxKeyFileBytes of the file into text; false with a text on failure.
bool ReadKeyFile(const std::string& path, std::string& text, ErrorInfo& errors)
{
    const std::string prefix = "Settings key file '" + path + "': ";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errors.AddError((prefix + "CreateFile() failed with error code " + std::to_string(GetLastError())).c_str());
        return false;
    }
    const KvLib::Handle closer(file, true);
    // One byte more than the limit is requested, which tells a file of exactly 4096 bytes from a
    // longer one without asking for its size.
    text.assign(MaxKeyFileBytes + 1, '\0');
    DWORD total = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, text.data() + total, MaxKeyFileBytes + 1 - total, &got, nullptr)) {
            errors.AddError((prefix + "ReadFile() failed with error code " + std::to_string(GetLastError())).c_str());
            return false;
        }
        total += got;
        // ReadFile may deliver less than asked, so reading goes on until it returns 0 bytes at the
        // end of the file or the extra byte arrives. Leaving at 4097 also avoids a further request
        // for 0 bytes.
        if (got == 0 || total > MaxKeyFileBytes)
            break;
    }
    if (total > MaxKeyFileBytes) {
        errors.AddError((prefix + "larger than 4096 bytes").c_str());
        return false;
    }
    text.resize(total);
    return true;
}

} // namespace

bool ParseSettingsKeys(const char* text, DWORD length, SettingsKeyTable& keys, ErrorInfo& errors)
{
    // Lines are applied to a copy that starts from the caller's keys: unnamed keys keep their
    // value, and a fault in a late line undoes the earlier ones.
    SettingsKeyTable parsed;
    std::memcpy(parsed, keys, sizeof parsed);
    bool given[SettingsKeyCount] = {};
    bool accepted = true;
    DWORD number = 0;
    for (DWORD start = 0; accepted && start < length;) {
        const char* end = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
        // A last line without a line feed runs to length; start then becomes length + 1, which
        // ends the loop.
        const DWORD stop = end != nullptr ? static_cast<DWORD>(end - text) : length;
        std::string line = Trim(std::string(text + start, stop - start));
        // Blank and comment lines are counted too, so the number in an error matches what a text
        // editor shows.
        ++number;
        if (!line.empty() && line[0] != '#')
            accepted = ApplyLine(line, number, parsed, given, errors);
        SecureZero(line.data(), line.size());
        start = stop + 1;
    }
    if (accepted)
        std::memcpy(keys, parsed, sizeof parsed);
    SecureZero(parsed, sizeof parsed);
    return accepted;
}

bool LoadSettingsKeys(ErrorInfo& errors)
{
    return LoadSettingsKeysFrom(std::getenv(SettingsKeyFileVariable), errors);
}

bool LoadSettingsKeysFrom(const char* keyFile, ErrorInfo& errors)
{
    // Each load starts from the defaults, not from g_state, so a key set by an earlier file does
    // not survive a reload that omits it.
    SettingsKeyTable keys;
    for (DWORD role = 0; role < SettingsKeyCount; ++role)
        std::memcpy(keys[role], kDefaults[role].value, SettingsKeySize);
    const std::string path = keyFile != nullptr ? keyFile : "";
    bool accepted = true;
    if (!path.empty()) {
        std::string text;
        accepted = ReadKeyFile(path, text, errors) &&
                   ParseSettingsKeys(text.data(), static_cast<DWORD>(text.size()), keys, errors);
        // Also reached when reading or parsing failed, since text may then already hold key
        // digits.
        SecureZero(text.data(), text.size());
    }
    if (accepted) {
        // The pointers returned by SettingsKey aim at this table, so a later successful load
        // changes the bytes behind them.
        std::memcpy(g_state.keys, keys, sizeof keys);
        g_state.loaded = true;
    }
    SecureZero(keys, sizeof keys);
    return accepted;
}

const BYTE* SettingsKey(SettingsKeyRole role)
{
    if (!g_state.loaded) {
        ErrorInfo errors;
        const bool settingsKeyFileAccepted = LoadSettingsKeys(errors);
        ASSERT(settingsKeyFileAccepted);
    }
    return g_state.keys[static_cast<DWORD>(role)];
}
