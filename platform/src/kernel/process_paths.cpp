// The executable's path from /proc/self/exe.
#include "kernel/process_paths.h"

#include "kernel/codepage_registry.h"

#include <climits>
#include <unistd.h>

namespace platform {

// Reads the link to the running executable once and derives its directory from the cached text; a
// failed read is cached as well.
const std::u16string& ExecutablePath()
{
    static const std::u16string path = [] {
        char buffer[PATH_MAX];
        // readlink writes no terminator, so the text is bounded by the returned length.
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
        return length > 0 ? Utf8ToWide(std::string_view(buffer, static_cast<std::size_t>(length)))
                          : std::u16string();
    }();
    return path;
}

std::u16string SystemDirectory()
{
    const std::u16string& path = ExecutablePath();
    const std::size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    // "/opt/app/run" gives "/opt/app"; "/run" keeps its slash and gives "/".
    return path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace platform
