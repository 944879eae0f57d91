// Whether a process a test started listens on its port itself: a port taken first by another process
// accepts connections too, for that one, so a connection that gets through proves nothing.
#pragma once

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/types.h>

namespace testsupport {

// Whether one of the process's own sockets is a TCP listener on the port (IPv4).
inline bool ProcessListens(pid_t process, int port)
{
    std::set<std::string> sockets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            sockets.insert(target.substr(8, target.size() - 9));
    }
    // "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode", addresses as
    // HEX:PORTHEX, state 0A listening
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string local, state, inode, skipped;
        fields >> skipped >> local >> skipped >> state;
        for (int i = 0; i < 5; ++i)
            fields >> skipped;
        fields >> inode;
        const size_t colon = local.find(':');
        if (state == "0A" && colon != std::string::npos &&
            std::stoi(local.substr(colon + 1), nullptr, 16) == port && sockets.count(inode))
            return true;
    }
    return false;
}

} // namespace testsupport
