// A test's check of a screen or a file for what an action printed: the text below the action's own mark,
// not the same text that an earlier screen already showed.
#pragma once

#include <string>

namespace testsupport {

// Whether `wanted` stands in the text after the first `mark`.
inline bool HoldsAfter(const std::string& text, const std::string& mark, const std::string& wanted)
{
    const std::size_t at = text.find(mark);
    return at != std::string::npos && text.find(wanted, at + mark.size()) != std::string::npos;
}

} // namespace testsupport
