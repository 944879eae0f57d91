/*
 * Keeps the file as a list of lines and parses them again at each access, so no index has to be
 * kept in step with the text. A single key is read, written or deleted by finding the first
 * section of its name with FindSection, then the key inside that range with FindKey. Changes stay
 * in m_lines until UpdateFile writes them out. A Range holds line numbers, so it is stale once
 * lines are inserted or erased.
 */
#include "zerrit/engine/IniFile.h"

#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/NumberText.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zerrit {
namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) { return UpperCase1252(a) == UpperCase1252(b); }

// The name of a "[name]" line, or false for any other line.
bool SectionName(std::string_view line, std::string_view& name)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    // Text after the bracket is ignored, and without a closing bracket the name runs to the end of
    // the line: "[Main" names Main.
    const size_t close = line.find(']');
    name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

bool IsQuoted(std::string_view value)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
}

// The key and value of a "key=value" line, or false for any other line.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value)
{
    // The first "=" splits the line, so "a=b=c" has key a and value b=c.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    // Only one pair of quotes comes off, which KeyLine relies on when it wraps a value that is
    // itself quoted.
    if (IsQuoted(value))
        value = value.substr(1, value.size() - 2);
    return true;
}

// A value that reading would trim or unquote is written in quotes, so it reads back as it was.
std::string KeyLine(std::string_view key, std::string_view value)
{
    // The value "x" with its own quotes is written as ""x"", and reading takes off the outer pair
    // only. An empty value needs no quotes, and the first test keeps front() and back() off it.
    const bool quote = !value.empty() && (IsBlank(static_cast<unsigned char>(value.front())) ||
                                          IsBlank(static_cast<unsigned char>(value.back())) || IsQuoted(value));
    return std::string(key) + (quote ? "=\"" + std::string(value) + "\"" : "=" + std::string(value));
}

} // namespace

IniFile::IniFile(std::string path) : m_path(std::move(path))
{
    std::ifstream in(m_path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_lines.push_back(line);
    }
}

// Finds the first section of that name. Its range ends at the next header of whatever name, or at
// the end of the file; range is left unset when the result is false.
bool IniFile::FindSection(std::string_view section, Range& range) const
{
    std::string_view name;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!SectionName(m_lines[i], name) || !SameName(name, section))
            continue;
        range.header = i;
        range.end = i + 1;
        while (range.end < m_lines.size() && !SectionName(m_lines[range.end], name))
            ++range.end;
        return true;
    }
    return false;
}

// The result range.end means not found and must not be used as an index: for the last section it
// equals m_lines.size().
size_t IniFile::FindKey(const Range& range, std::string_view key) const
{
    std::string_view name, value;
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (KeyValue(m_lines[i], name, value) && SameName(name, key))
            return i;
    return range.end;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    Range range;
    if (!FindSection(section, range))
        return std::string(fallback);
    const size_t line = FindKey(range, key);
    std::string_view name, value;
    if (line == range.end || !KeyValue(m_lines[line], name, value))
        return std::string(fallback);
    // Copied, since the view points into m_lines, which a later write may change.
    return std::string(value);
}

long IniFile::ReadInteger(std::string_view section, std::string_view key, long fallback) const
{
    const auto value = ParseInteger(ReadString(section, key, ""));
    return value ? static_cast<long>(*value) : fallback;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    // The fallback goes through as 1 or 0 and so comes back unchanged.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> values;
    Range range;
    if (!FindSection(section, range))
        return values;
    std::string_view key, value;
    // A repeated key appears once for each of its lines here, while ReadString sees the first one
    // only.
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (KeyValue(m_lines[i], key, value))
            values.emplace_back(key, value);
    return values;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    Range range;
    if (!FindSection(section, range)) {
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(KeyLine(key, value));
        return;
    }
    const size_t line = FindKey(range, key);
    if (line != range.end) {
        m_lines[line] = KeyLine(key, value);
        return;
    }
    size_t after = range.end;
    while (after > range.header + 1 && Trim(m_lines[after - 1]).empty())
        --after;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(after), KeyLine(key, value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

// Removes the first line with that key; a repeated key further down is then the one that reads
// find.
void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Range range;
    if (!FindSection(section, range))
        return;
    const size_t line = FindKey(range, key);
    if (line != range.end)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(line));
}

void IniFile::EraseSection(std::string_view section)
{
    Range range;
    // Erasing shifts the lines below, so each round searches afresh from the top until no section
    // of that name is left.
    while (FindSection(section, range))
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(range.header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(range.end));
}

void IniFile::UpdateFile() const
{
    // The whole text is built before the file is opened, because opening it truncates it.
    std::ostringstream text;
    for (const std::string& line : m_lines)
        text << line << "\r\n";
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out << text.str();
    out.flush();
    if (!out)
        throw std::runtime_error("Unable to write to " + m_path);
}

} // namespace zerrit
