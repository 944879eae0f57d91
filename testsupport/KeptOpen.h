#pragma once
// A terminal's command that keeps the terminal open, with what it showed, for as long as the test
// process lives: the test's own end closes it, never a fixed time that a slow test could outlast.

#include <string>
#include <unistd.h>

namespace testsupport {

// `command` (shell text), then a wait for the end of this process.
inline std::string KeptOpenForTheTest(const std::string& command)
{
    return command + "; exec tail -f /dev/null --pid=" + std::to_string(getpid());
}

} // namespace testsupport
