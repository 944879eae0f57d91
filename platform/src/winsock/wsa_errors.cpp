// errno to Winsock error codes.
#include "winsock/wsa_errors.h"

#include <cerrno>
#include <iterator>

namespace platform {
namespace {

struct ErrnoCode {
    int error;
    int code;
};

// Searched from the top for the first match. Several errno values share a code, such as EBADF and
// ENOTSOCK, so a code cannot be turned back into its errno. EWOULDBLOCK needs no row where it
// equals EAGAIN, as on Linux.
const ErrnoCode kCodes[] = {
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK},
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {ENOTSOCK, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EALREADY, WSAEALREADY},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

} // namespace

int WsaErrorFromErrno(int error)
{
    for (const ErrnoCode& entry : kCodes) {
        if (entry.error == error)
            return entry.code;
    }
    // Zero ends up here as well, so callers must filter out success before asking.
    return WSAEINVAL;
}

template <class R>
R FailFromErrno(R failureValue)
{
    // Reads errno at this moment, so it must be called before anything else that could change it.
    return Fail(static_cast<DWORD>(WsaErrorFromErrno(errno)), failureValue);
}

// The template's body is visible only in this source file, so each return type used elsewhere
// needs an instantiation here; without it the program does not link.
template int FailFromErrno<int>(int);
template SOCKET FailFromErrno<SOCKET>(SOCKET);
template hostent* FailFromErrno<hostent*>(hostent*);

} // namespace platform
