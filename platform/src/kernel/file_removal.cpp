// The removal check shared by deleting, moving over and replacing.
#include "kernel/file_removal.h"

#include "kernel/file_share.h"
#include "kernel/file_status.h"

namespace platform {

DWORD RemovalAllowed(const std::string& linuxPath, const struct stat& entry)
{
    if (S_ISDIR(entry.st_mode) || (!S_ISLNK(entry.st_mode) && !HasWriteBit(entry.st_mode)))
        return ERROR_ACCESS_DENIED;
    return S_ISREG(entry.st_mode) ? CheckDeleteShare(linuxPath) : ERROR_SUCCESS;
}

} // namespace platform
