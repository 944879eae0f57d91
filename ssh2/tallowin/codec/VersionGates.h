// The version of a settings file being read. Older layouts lack fields or hold them differently;
// a field present from gate G is read when the file's version is G or newer, in the numeric
// order of CompareSettingsVersions.
#pragma once

#include <string>

class SettingsVersion {
public:
    explicit SettingsVersion(std::string text) : m_text(std::move(text)) {}

    bool AtLeast(const char* gate) const;
    bool Before(const char* gate) const { return !AtLeast(gate); }
    // The same version as gate.
    bool Is(const char* gate) const;
    // From one gate up to, not including, the next.
    bool From(const char* first, const char* before) const { return AtLeast(first) && Before(before); }

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
