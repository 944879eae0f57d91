// Path-aware error mapping.
#include "kernel/file_path_error.h"

#include "kernel/errno_map.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {
namespace {

bool ParentIsDirectory(const std::string& linuxPath)
{
    auto end = linuxPath.find_last_not_of('/');
    if (end == std::string::npos)
        return true; // the root
    auto slash = linuxPath.rfind('/', end);
    if (slash == std::string::npos)
        return true; // the current directory
    std::string parent = slash == 0 ? "/" : linuxPath.substr(0, slash);
    struct stat st {};
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A path ending in a separator names a directory; true when there is no directory of that name.
bool NamesMissingDirectory(const std::string& linuxPath)
{
    if (linuxPath.empty() || linuxPath.back() != '/')
        return false;
    struct stat st {};
    return !(stat(linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

} // namespace

DWORD PathError(int error, const std::string& linuxPath, DWORD whenExists)
{
    if (error == ENOENT && (linuxPath.empty() || !ParentIsDirectory(linuxPath)))
        return ERROR_PATH_NOT_FOUND;
    // Creating a file under a directory's name ("x/") fails with EISDIR whether or not x exists.
    if ((error == ENOENT || error == EISDIR) && NamesMissingDirectory(linuxPath))
        return ERROR_PATH_NOT_FOUND;
    return ErrorFromErrno(error, whenExists);
}

} // namespace platform
