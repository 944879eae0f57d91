// Making, binding, connecting and closing sockets.
#include "winsock/net_posix.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

// The check that AsIp4 relies on: the address is present, long enough for a whole sockaddr_in, and
// IPv4.
bool ValidIp4(const sockaddr* name, int namelen)
{
    return name && namelen >= static_cast<int>(sizeof(sockaddr_in)) && name->sa_family == AF_INET;
}

// Checks nothing itself, so a name must pass ValidIp4 first.
const sockaddr_in& AsIp4(const sockaddr* name) { return *reinterpret_cast<const sockaddr_in*>(name); }

// Port and address are stored as given, so they must already be in network byte order. A buffer
// too small for a whole sockaddr_in is refused, not filled in part.
int FillIp4(sockaddr* name, int* namelen, std::uint32_t address, std::uint16_t port)
{
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr_in)))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = port;
    in.sin_addr.s_addr = address;
    *reinterpret_cast<sockaddr_in*>(name) = in;
    *namelen = sizeof in;
    return 0;
}

// Shared body of getsockname and getpeername, which differ only in the query. The query runs
// before the buffer is checked, so its error wins when both would fail.
template <class Query>
int QueryName(SOCKET s, sockaddr* name, int* namelen, Query query)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (query(record->fd, address, port) != 0)
        return FailFromErrno(SOCKET_ERROR);
    return FillIp4(name, namelen, address, port);
}

} // namespace
} // namespace platform

using namespace platform;

SOCKET WSAAPI socket(int af, int type, int protocol)
{
    // There is no socket to look up yet, so the start count, which FindSocket checks for the other
    // calls, is checked here.
    if (!SocketsStarted())
        return Fail(WSANOTINITIALISED, INVALID_SOCKET);
    if (af != AF_INET)
        return Fail(WSAEAFNOSUPPORT, INVALID_SOCKET);
    if (type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP))
        return Fail(WSAESOCKTNOSUPPORT, INVALID_SOCKET);
    int fd = posix::StreamSocket();
    if (fd < 0)
        return FailFromErrno(INVALID_SOCKET);
    return InsertSocket(fd);
}

int WSAAPI closesocket(SOCKET s)
{
    // The entry leaves the table before the descriptor is closed. Once closed, its number can be
    // given to a new socket, and a later removal could then take out the new socket's entry.
    auto record = RemoveSocket(s);
    if (!record)
        return SOCKET_ERROR;
    {
        std::lock_guard lock(WaitLock());
        Unselect(*record);
    }
    posix::Close(record->fd);
    return 0;
}

int WSAAPI bind(SOCKET s, const sockaddr* name, int namelen)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (!ValidIp4(name, namelen))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    const sockaddr_in& in = AsIp4(name);
    if (posix::BindIp4(record->fd, in.sin_addr.s_addr, in.sin_port) != 0)
        return FailFromErrno(SOCKET_ERROR);
    return 0;
}

int WSAAPI listen(SOCKET s, int backlog)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    // Larger backlogs are cut to 4096, so 5 stays 5 and 100000 becomes 4096.
    if (posix::Listen(record->fd, backlog > 4096 ? 4096 : backlog) != 0)
        return FailFromErrno(SOCKET_ERROR);
    std::lock_guard lock(WaitLock());
    record->listening = true;
    return 0;
}

SOCKET WSAAPI accept(SOCKET s, sockaddr* addr, int* addrlen)
{
    auto record = FindSocket(s);
    if (!record)
        return INVALID_SOCKET;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    // Called without WaitLock, since accept can block on a blocking socket and would hold up
    // everyone who needs the lock.
    int fd = posix::Accept(record->fd, address, port);
    {
        std::lock_guard lock(WaitLock());
        // Armed again whether or not a connection was taken, so a call that ends in WSAEWOULDBLOCK
        // re-arms it too.
        record->readArmed = true;
    }
    if (fd < 0)
        return FailFromErrno(INVALID_SOCKET);
    SOCKET accepted = InsertSocket(fd);
    FindSocket(accepted)->connected = true; // not yet visible to any wait
    // A null addr means the caller does not want the peer's address. If the buffer is unusable,
    // the connection has already been taken from the queue, so it is closed here because the
    // caller never learns its handle.
    if (addr && FillIp4(addr, addrlen, address, port) != 0) {
        closesocket(accepted);
        return Fail(WSAEFAULT, INVALID_SOCKET);
    }
    return accepted;
}

int WSAAPI connect(SOCKET s, const sockaddr* name, int namelen)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (!ValidIp4(name, namelen))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    const sockaddr_in& in = AsIp4(name);
    int result = posix::ConnectIp4(record->fd, in.sin_addr.s_addr, in.sin_port);
    // Saved at once, because the locking and the calls that follow may change errno; it is put
    // back before FailFromErrno reads it.
    int error = result == 0 ? 0 : errno;
    std::lock_guard lock(WaitLock());
    if (result == 0) {
        record->connected = true;
        record->writeArmed = true;
        // The connect finished at once, so the connection and the room to write are reported
        // together. The event is set only if Post found one of them selected and not yet pending.
        if (record->Post(FD_CONNECT | FD_WRITE) && record->event)
            record->event->Set();
        return 0;
    }
    // The caller sees this as WSAEWOULDBLOCK; the flag records that the outcome is still to come.
    if (error == EINPROGRESS)
        record->connecting = true;
    errno = error;
    return FailFromErrno(SOCKET_ERROR);
}

int WSAAPI shutdown(SOCKET s, int how)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (how < SD_RECEIVE || how > SD_BOTH)
        return Fail(WSAEINVAL, SOCKET_ERROR);
    if (posix::Shutdown(record->fd, how) != 0)
        return FailFromErrno(SOCKET_ERROR);
    return 0;
}

int WSAAPI getsockname(SOCKET s, sockaddr* name, int* namelen) { return QueryName(s, name, namelen, posix::LocalIp4); }
int WSAAPI getpeername(SOCKET s, sockaddr* name, int* namelen) { return QueryName(s, name, namelen, posix::PeerIp4); }

int WSAAPI ioctlsocket(SOCKET s, LONG cmd, ULONG* argp)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    if (!argp)
        return Fail(WSAEFAULT, SOCKET_ERROR);
    // Compared as unsigned because FIONBIO has its top bit set and so arrives as a negative LONG.
    if (static_cast<ULONG>(cmd) == FIONREAD) {
        int count = 0;
        if (posix::BytesReadable(record->fd, count) != 0)
            return FailFromErrno(SOCKET_ERROR);
        *argp = static_cast<ULONG>(count);
        return 0;
    }
    if (static_cast<ULONG>(cmd) != FIONBIO)
        return Fail(WSAEINVAL, SOCKET_ERROR);
    // The selection changes under this lock too, so it cannot begin between the check and the
    // change of mode.
    std::lock_guard lock(WaitLock());
    if (*argp == 0 && record->selected != 0)
        return Fail(WSAEINVAL, SOCKET_ERROR); // a selected socket stays non-blocking
    if (posix::SetNonBlocking(record->fd, *argp != 0) != 0)
        return FailFromErrno(SOCKET_ERROR);
    return 0;
}
