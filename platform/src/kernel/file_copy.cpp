// File copies through sendfile.
#include "kernel/file_copy.h"

#include "kernel/file_object.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Copies one regular file inside the kernel in chunks of up to 1 GiB, then puts the source's mode
// and times on the result. Errors travel as errno values, and a copy that fails after the target
// was opened removes it.
constexpr std::size_t kCopyChunk = 1u << 30;

int CopyContent(int in, int out, const struct stat& source)
{
    for (;;) {
        // The null offset makes sendfile advance the input's own position, so a short transfer
        // continues on the next round.
        ssize_t n = sendfile(out, in, nullptr, kCopyChunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
    }
    // The times come last because writing the content would change them.
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (fchmod(out, source.st_mode & 07777) != 0 || futimens(out, times) != 0)
        return errno;
    return 0;
}

} // namespace

int CopyRegularFile(const std::string& from, const std::string& to, bool replace)
{
    Descriptor in(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat source {};
    if (!in.Valid() || fstat(in.Get(), &source) != 0)
        return errno;
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | (replace ? 0 : O_EXCL);
    Descriptor out(open(to.c_str(), flags, 0600));
    if (!out.Valid())
        return errno;
    int error = CopyContent(in.Get(), out.Get(), source);
    if (error != 0)
        unlink(to.c_str());
    return error;
}

} // namespace platform
