// Copying a file's content, permission bits and times, for moves between file systems.
#pragma once

#include <string>

namespace platform {

// Copies the regular file `from` to `to`, replacing an existing `to` only when `replace` is set.
// A failed copy leaves no partial `to` behind. Returns 0 or the errno value.
int CopyRegularFile(const std::string& from, const std::string& to, bool replace);

} // namespace platform
