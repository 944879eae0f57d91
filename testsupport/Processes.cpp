/*
 * Runs shell commands through a pipe and finds the test binary's own folder from /proc, so that
 * programs beside it can be started by full path.
 */
#include "testsupport/Processes.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::string Shell(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr)
            *status = -1;
        return output;
    }
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    // Reading to the end first keeps the command from blocking on a full pipe; pclose then waits
    // for it.
    const int result = pclose(pipe);
    if (status != nullptr)
        *status = result != -1 && WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string BinaryDir()
{
    char self[4096] = {};
    // readlink adds no terminating zero, so its length bounds the path; on failure the folder is
    // empty and BuiltProgram returns the bare name.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    return path.substr(0, path.find_last_of('/') + 1);
}

std::string BuiltProgram(const std::string& name) { return BinaryDir() + name; }

} // namespace testsupport
