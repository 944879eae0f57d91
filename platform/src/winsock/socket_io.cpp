// send and recv, and their forms that never wait. A blocked send arms FD_WRITE and every recv
// re-arms FD_READ, as Winsock's network events expect.
#include "winsock/net_posix.h"
#include "winsock/socket_now.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

#include <cerrno>
#include <mutex>

using namespace platform;

namespace {

// Moves bytes for the waiting and non-waiting calls, which differ only in dontWait. Each helper
// finds the record, checks the arguments, makes the system call without holding WaitLock, then
// takes the lock to set the arm flags that SelectedSocket polls by.
int SendBytes(SOCKET s, const char* buf, int len, int flags, bool dontWait)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (len < 0 || (len > 0 && !buf) || flags != 0)
        return Fail(flags != 0 ? WSAEOPNOTSUPP : WSAEFAULT, SOCKET_ERROR);
    long sent = posix::Send(record->fd, buf, static_cast<std::size_t>(len), dontWait);
    if (sent >= 0)
        return static_cast<int>(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        std::lock_guard lock(WaitLock());
        // Only a send that would block arms this, so FD_WRITE follows a full buffer and not every
        // send.
        record->writeArmed = true;
    }
    return FailFromErrno(SOCKET_ERROR);
}

int ReceiveBytes(SOCKET s, char* buf, int len, int flags, bool dontWait)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (len < 0 || (len > 0 && !buf) || (flags & ~MSG_PEEK) != 0)
        return Fail((flags & ~MSG_PEEK) != 0 ? WSAEOPNOTSUPP : WSAEFAULT, SOCKET_ERROR);
    long got = posix::Receive(record->fd, buf, static_cast<std::size_t>(len), (flags & MSG_PEEK) != 0, dontWait);
    // Saved at once because taking the lock may change errno; it is put back before the error is
    // translated.
    int error = got < 0 ? errno : 0;
    {
        std::lock_guard lock(WaitLock());
        // Set even after a peek or a failure. If data remains queued, the next poll can post
        // FD_READ again.
        record->readArmed = true;
    }
    if (got >= 0)
        return static_cast<int>(got);
    errno = error;
    return FailFromErrno(SOCKET_ERROR);
}

} // namespace

int WSAAPI send(SOCKET s, const char* buf, int len, int flags) { return SendBytes(s, buf, len, flags, false); }

int WSAAPI recv(SOCKET s, char* buf, int len, int flags) { return ReceiveBytes(s, buf, len, flags, false); }

namespace platform {

int SendNow(SOCKET s, const char* buf, int len) { return SendBytes(s, buf, len, 0, true); }

int ReceiveNow(SOCKET s, char* buf, int len) { return ReceiveBytes(s, buf, len, 0, true); }

} // namespace platform
