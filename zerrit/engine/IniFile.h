// An INI file kept as its lines and changed the way the Windows profile functions change one: sections and
// keys are found ignoring letter case, a key is updated in place, a new key goes after the last line of its
// section, a new section goes to the end, and values are written as key=value, in quotes only where reading
// would otherwise trim or unquote them. Lines it does not touch (comments, unknown keys) are kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerrit {

class IniFile {
public:
    // Reads the file at `path` (UTF-8 file name); a missing or unreadable file gives an empty one.
    explicit IniFile(std::string path);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // A decimal value; the fallback when the key is missing or its value is not a whole number.
    long ReadInteger(std::string_view section, std::string_view key, long fallback) const;
    // Any nonzero integer is true.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    // The section's keys and values in file order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void DeleteKey(std::string_view section, std::string_view key);
    // Every section of that name goes, so a repeated section cannot take the place of the erased one.
    void EraseSection(std::string_view section);

    // Writes the lines to the file, each ended by CR LF; throws std::runtime_error when that fails.
    void UpdateFile() const;

    const std::string& Path() const { return m_path; }

private:
    struct Range {
        size_t header; // line of "[section]"
        size_t end;    // one past the section's last line
    };

    bool FindSection(std::string_view section, Range& range) const;
    size_t FindKey(const Range& range, std::string_view key) const; // a line number, or range.end

    std::string m_path;
    std::vector<std::string> m_lines;
};

} // namespace zerrit
