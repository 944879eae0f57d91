/*
 * Joins a prefix and a text into one writable, zero-terminated buffer, the form CreateProcessA
 * needs for its command line.
 */
#include "dravo/interpreter/ShellCommandLine.h"

#include <cstring>

std::vector<char> ShellCommandLine(const char* prefix, const std::string& text)
{
    const size_t prefixLength = std::strlen(prefix);
    std::vector<char> buffer(prefixLength + text.size() + 1, 0);
    std::memcpy(buffer.data(), prefix, prefixLength);
    std::memcpy(buffer.data() + prefixLength, text.data(), text.size());
    return buffer;
}
