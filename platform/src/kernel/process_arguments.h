// The argument vector a CreateProcess command line stands for on this system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments by the Windows rules: the program name ends at the first blank or tab outside
// quotes (quotes only group there); later arguments follow the run-time rules (2n backslashes and a
// quote give n backslashes and toggle quoting, 2n+1 give n and a literal quote, "" inside quotes is
// a literal quote).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// What to run for a command line: the command shell becomes this system's shell (see
// win/process_create.h), a program given with a separator gets its mapped path. Empty (with the
// reason in `unsupported`) when the command line cannot be run here.
std::optional<std::vector<std::string>> ChildArguments(const char* applicationName, std::string_view commandLine,
                                                       bool& unsupported);

} // namespace platform
