// ReadFile, WriteFile, FlushFileBuffers and SetEndOfFile.
#include "kernel/errno_map.h"
#include "kernel/fail.h"
#include "kernel/file_object.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr DWORD kMaxChunk = 1u << 30; // below the system's per-call limit

// Blocks SIGPIPE on this thread while writing to a pipe or socket, so a closed reader makes the
// write fail with EPIPE instead of ending the process; a SIGPIPE raised meanwhile is discarded.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeGuard()
    {
        if (m_sawEpipe && !m_wasPending) {
            timespec noWait{};
            while (sigtimedwait(&m_pipe, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;
    void SawEpipe() { m_sawEpipe = true; }

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_wasPending = false;
    bool m_sawEpipe = false;
};

bool MoveToOffset(int fd, const OVERLAPPED* overlapped)
{
    if (overlapped == nullptr)
        return true;
    off_t offset = static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
    return lseek(fd, offset, SEEK_SET) >= 0;
}

// Reads until `count` bytes or the end of the data; pipes and devices give what one read gives.
BOOL ReadInto(int fd, mode_t mode, char* buffer, DWORD count, DWORD& done)
{
    bool whole = S_ISREG(mode) || S_ISBLK(mode);
    while (done < count) {
        ssize_t n = read(fd, buffer + done, std::min(count - done, kMaxChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done > 0 ? TRUE : Fail(errno == EISDIR ? ERROR_INVALID_FUNCTION : ErrorFromErrno(errno));
        if (n == 0 && done == 0 && S_ISFIFO(mode))
            return Fail(ERROR_BROKEN_PIPE); // every writer has closed its end
        done += static_cast<DWORD>(n);
        if (n == 0 || !whole)
            break;
    }
    return TRUE;
}

// Writes all of `count` bytes, retrying short writes; fails with the mapped error of the first
// write that cannot go on, leaving `done` at the bytes written before it.
BOOL WriteFrom(int fd, mode_t mode, const char* data, DWORD count, DWORD& done)
{
    bool stream = S_ISFIFO(mode) || S_ISSOCK(mode);
    std::optional<SigpipeGuard> guard;
    if (stream)
        guard.emplace();
    while (done < count) {
        ssize_t n = write(fd, data + done, std::min(count - done, kMaxChunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EPIPE && guard)
            guard->SawEpipe();
        if (n < 0)
            return Fail(ErrorFromErrno(errno));
        if (n == 0)
            return Fail(ERROR_DISK_FULL);
        done += static_cast<DWORD>(n);
    }
    return TRUE;
}

// The checks ReadFile and WriteFile share: clears the count, resolves the handle, wants a buffer when
// bytes are asked for and the access the transfer needs, and moves to an overlapped call's offset.
// Null with the last error set when a check fails.
std::shared_ptr<FileObject> StartTransfer(HANDLE handle, const void* buffer, DWORD count, LPDWORD counted,
                                          DWORD rights, const OVERLAPPED* overlapped)
{
    if (counted != nullptr)
        *counted = 0;
    auto file = ResolveFile(handle);
    if (!file)
        return nullptr;
    if (buffer == nullptr && count != 0)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (!file->Allows(rights))
        return Fail(ERROR_ACCESS_DENIED, nullptr);
    if (!MoveToOffset(file->Fd(), overlapped))
        return Fail(ErrorFromErrno(errno), nullptr);
    return file;
}

} // namespace
} // namespace platform

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped)
{
    using namespace platform;
    auto file = StartTransfer(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, kReadDataRights,
                              lpOverlapped);
    if (!file)
        return FALSE;
    DWORD done = 0;
    BOOL ok = ReadInto(file->Fd(), file->FileType(), static_cast<char*>(lpBuffer), nNumberOfBytesToRead, done);
    if (lpNumberOfBytesRead != nullptr)
        *lpNumberOfBytesRead = done;
    if (ok && lpOverlapped != nullptr && done == 0 && nNumberOfBytesToRead != 0)
        return Fail(ERROR_HANDLE_EOF); // a read at an offset reports the end of the file
    return ok;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped)
{
    using namespace platform;
    auto file = StartTransfer(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, kWriteDataRights,
                              lpOverlapped);
    if (!file)
        return FALSE;
    DWORD done = 0;
    BOOL ok = WriteFrom(file->Fd(), file->FileType(), static_cast<const char*>(lpBuffer), nNumberOfBytesToWrite, done);
    if (lpNumberOfBytesWritten != nullptr)
        *lpNumberOfBytesWritten = done;
    return ok;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile)
{
    using namespace platform;
    auto file = ResolveFile(hFile);
    if (!file)
        return FALSE;
    if (!file->Allows(kWriteDataRights))
        return Fail(ERROR_ACCESS_DENIED);
    if (fsync(file->Fd()) != 0 && errno != EINVAL) // EINVAL: pipes and terminals hold nothing to flush
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile)
{
    using namespace platform;
    auto file = ResolveFile(hFile);
    if (!file)
        return FALSE;
    if (!file->Allows(kWriteDataRights))
        return Fail(ERROR_ACCESS_DENIED);
    off_t position = lseek(file->Fd(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->Fd(), position) != 0)
        return Fail(ErrorFromErrno(errno));
    return TRUE;
}
