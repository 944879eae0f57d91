// Windows wildcard matching of file names.
#pragma once

#include <string_view>

namespace platform {

// Whether a UTF-8 file name matches a pattern: "*" matches any run of characters, "?" exactly one
// UTF-16 unit, other characters themselves without regard to ASCII case. A pattern ending in ".*"
// also matches the name without that extension, so "*.*" matches every name.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

} // namespace platform
