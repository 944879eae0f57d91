// Processes for tests: a shell command's output and exit status, and the programs built beside the
// running test binary.
#pragma once

#include <string>

namespace testsupport {

// Runs the command with /bin/sh; what it writes to its standard output, and its exit status in
// `status` when given (-1 when it did not exit normally or could not be started).
std::string Shell(const std::string& command, int* status = nullptr);

// The folder of the running test program, with its trailing "/".
std::string BinaryDir();
// The path of the program `name` built beside the running test program.
std::string BuiltProgram(const std::string& name);

} // namespace testsupport
