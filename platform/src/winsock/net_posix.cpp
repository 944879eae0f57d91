// The POSIX side of the Winsock functions; see net_posix.h.
#include "winsock/net_posix.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::posix {
namespace {

// Carries out socket calls on plain descriptors and integers, copying addresses and ports to and
// from sockaddr_in without swapping bytes. The thin wrappers hand back the system call's result
// with errno untouched, so a caller must read errno before another call can change it. LookupIp4
// and ParseIp4 report through their return values instead. No state is kept here between calls.
sockaddr_in Ip4(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = port;
    in.sin_addr.s_addr = address;
    return in;
}

// Shared by getsockname and getpeername, which have the same signature. The outputs are written
// only on success.
template <class Query>
int QueryIp4(int fd, std::uint32_t& address, std::uint16_t& port, Query query)
{
    sockaddr_in in{};
    socklen_t length = sizeof in;
    if (query(fd, reinterpret_cast<sockaddr*>(&in), &length) != 0)
        return -1;
    address = in.sin_addr.s_addr;
    port = in.sin_port;
    return 0;
}

struct OptionName {
    int level;
    int name;
};

OptionName NameOf(Option option)
{
    switch (option) {
    case Option::ReuseAddress:
        return {SOL_SOCKET, SO_REUSEADDR};
    case Option::KeepAlive:
        return {SOL_SOCKET, SO_KEEPALIVE};
    case Option::SendBuffer:
        return {SOL_SOCKET, SO_SNDBUF};
    case Option::ReceiveBuffer:
        return {SOL_SOCKET, SO_RCVBUF};
    case Option::NoDelay:
        // NoDelay leaves the switch for the return below, the only option at the TCP level.
        break;
    }
    return {IPPROTO_TCP, TCP_NODELAY};
}

LookupResult FromGaiError(int error)
{
    switch (error) {
    case EAI_NONAME:
        return LookupResult::NoSuchName;
    case EAI_AGAIN:
        return LookupResult::TryAgain;
    // Here the name is known but has no address of the requested family, unlike EAI_NONAME.
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return LookupResult::NoAddress;
    case EAI_MEMORY:
        return LookupResult::OutOfMemory;
    default:
        return LookupResult::Failed;
    }
}

} // namespace

// Close-on-exec is set as the socket is made, so a fork and exec on another thread cannot inherit
// it in between.
int StreamSocket() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP); }
int Close(int fd) { return close(fd); }

int BindIp4(int fd, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in in = Ip4(address, port);
    return bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
}

int Listen(int fd, int backlog) { return listen(fd, backlog); }

int Accept(int fd, std::uint32_t& address, std::uint16_t& port)
{
    sockaddr_in in{};
    socklen_t length = sizeof in;
    // An accepted descriptor does not take close-on-exec from the listener, so it is requested
    // again. The peer outputs stay unchanged on failure.
    int accepted = accept4(fd, reinterpret_cast<sockaddr*>(&in), &length, SOCK_CLOEXEC);
    if (accepted >= 0) {
        address = in.sin_addr.s_addr;
        port = in.sin_port;
    }
    return accepted;
}

// On a non-blocking descriptor this normally returns -1 with EINPROGRESS; the outcome is read
// later with TakePendingError.
int ConnectIp4(int fd, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in in = Ip4(address, port);
    return connect(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
}

long Send(int fd, const void* data, std::size_t size, bool dontWait)
{
    return send(fd, data, size, MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0));
}

long Receive(int fd, void* data, std::size_t size, bool peek, bool dontWait)
{
    return recv(fd, data, size, (peek ? MSG_PEEK : 0) | (dontWait ? MSG_DONTWAIT : 0));
}

// The byte stays queued, so the next Receive still returns it.
long PeekNow(int fd)
{
    char byte;
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
}

// The argument indexes the table directly, so it must be 0, 1 or 2; callers have to check it.
int Shutdown(int fd, int how)
{
    static const int kHow[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    return shutdown(fd, kHow[how]);
}

int SetNonBlocking(int fd, bool on)
{
    // The present flags are read first so that only O_NONBLOCK changes.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0)
        return -1;
    return fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

int SetOption(int fd, Option option, int value)
{
    OptionName name = NameOf(option);
    return setsockopt(fd, name.level, name.name, &value, sizeof value);
}

int GetOption(int fd, Option option, int& value)
{
    OptionName name = NameOf(option);
    socklen_t length = sizeof value;
    return getsockopt(fd, name.level, name.name, &value, &length);
}

// The return value says whether the query worked; the socket's own error arrives in the output, 0
// when none is pending.
int TakePendingError(int fd, int& error)
{
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
}

int LocalIp4(int fd, std::uint32_t& address, std::uint16_t& port) { return QueryIp4(fd, address, port, getsockname); }
int PeerIp4(int fd, std::uint32_t& address, std::uint16_t& port) { return QueryIp4(fd, address, port, getpeername); }
int BytesReadable(int fd, int& count) { return ioctl(fd, FIONREAD, &count); }

LookupResult LookupIp4(const char* name, std::vector<std::uint32_t>& addresses, std::string& canonicalName)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    // EAI_SYSTEM puts the real cause in errno, so running out of memory has to be recognised
    // there.
    if (int error = getaddrinfo(name, nullptr, &hints, &found); error != 0)
        return error == EAI_SYSTEM && errno == ENOMEM ? LookupResult::OutOfMemory : FromGaiError(error);
    // The resolver sets the canonical name on the first entry only.
    canonicalName = found->ai_canonname ? found->ai_canonname : name;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        auto address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        // A linear search drops repeats while keeping the order. The vector is not cleared, so
        // addresses already in it count as seen.
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    freeaddrinfo(found);
    return addresses.empty() ? LookupResult::NoAddress : LookupResult::Found;
}

bool ParseIp4(const char* text, std::uint32_t& address)
{
    in_addr in{};
    // inet_aton returns 0 for bad text, not -1. It also takes short forms: "127.1" gives
    // 127.0.0.1.
    if (inet_aton(text, &in) == 0)
        return false;
    address = in.s_addr;
    return true;
}

} // namespace platform::posix
