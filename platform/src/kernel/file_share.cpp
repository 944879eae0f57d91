// Share-mode claims as byte-range locks.
#include "kernel/file_share.h"

#include "kernel/file_object.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace platform {
namespace {

// Byte offsets of the claims; one byte each, far past the largest file any file system holds.
constexpr off_t kClaimBase = 0x7FFF'FFFF'0000'0000;
constexpr off_t kUsesRead = kClaimBase + 0;
constexpr off_t kUsesWrite = kClaimBase + 1;
constexpr off_t kUsesDelete = kClaimBase + 2;
constexpr off_t kDeniesRead = kClaimBase + 3;
constexpr off_t kDeniesWrite = kClaimBase + 4;
constexpr off_t kDeniesDelete = kClaimBase + 5;

struct ShareRight {
    DWORD accessRights; // access that uses this right
    DWORD shareFlag;    // share flag that admits others using it
    off_t usesByte;     // held by every open that uses the right
    off_t deniesByte;   // held by every open that does not share it
};

constexpr ShareRight kShareRights[] = {
    {kReadDataRights | FILE_EXECUTE, FILE_SHARE_READ, kUsesRead, kDeniesRead},
    {kWriteDataRights, FILE_SHARE_WRITE, kUsesWrite, kDeniesWrite},
    {DELETE, FILE_SHARE_DELETE, kUsesDelete, kDeniesDelete},
};

constexpr DWORD kSharedRights = kReadDataRights | FILE_EXECUTE | kWriteDataRights | DELETE;

// Whether another open file description holds a claim on `byte`.
bool ClaimedByOthers(int fd, off_t byte)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

void Claim(int fd, off_t byte)
{
    struct flock claim {};
    claim.l_type = F_RDLCK;
    claim.l_whence = SEEK_SET;
    claim.l_start = byte;
    claim.l_len = 1;
    fcntl(fd, F_OFD_SETLK, &claim); // a refusal leaves the right unenforced
}

// Holds the whole-file flock that serialises check and claim between opens.
class ClaimGate {
public:
    explicit ClaimGate(int fd) : m_fd(fd)
    {
        while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~ClaimGate() { flock(m_fd, LOCK_UN); }
    ClaimGate(const ClaimGate&) = delete;
    ClaimGate& operator=(const ClaimGate&) = delete;

private:
    int m_fd;
};

} // namespace

DWORD ClaimShare(int fd, DWORD access, DWORD share)
{
    if ((access & kSharedRights) == 0)
        return ERROR_SUCCESS; // opens for attributes only neither claim nor meet share modes
    ClaimGate gate(fd);
    for (const auto& right : kShareRights) {
        bool uses = (access & right.accessRights) != 0;
        bool denies = (share & right.shareFlag) == 0;
        if ((uses && ClaimedByOthers(fd, right.deniesByte)) || (denies && ClaimedByOthers(fd, right.usesByte)))
            return ERROR_SHARING_VIOLATION;
    }
    for (const auto& right : kShareRights) {
        if (access & right.accessRights)
            Claim(fd, right.usesByte);
        if ((share & right.shareFlag) == 0)
            Claim(fd, right.deniesByte);
    }
    return ERROR_SUCCESS;
}

DWORD CheckDeleteShare(const std::string& linuxPath)
{
    Descriptor probe(open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!probe.Valid())
        return ERROR_SUCCESS;
    ClaimGate gate(probe.Get());
    return ClaimedByOthers(probe.Get(), kDeniesDelete) ? ERROR_SHARING_VIOLATION : ERROR_SUCCESS;
}

} // namespace platform
