// setsockopt and getsockopt for the integer options of TCP sockets.
#include "winsock/net_posix.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

#include <cstring>

namespace platform {
namespace {

// Maps one Winsock level and name to the option the posix layer knows. Both numbers form the key,
// because an option name has a meaning only within its level.
struct OptionEntry {
    int level;
    int name;
    posix::Option option;
};

// An option without a row here fails with WSAENOPROTOOPT in both functions. SO_ERROR has no row
// because getsockopt answers it separately.
const OptionEntry kOptions[] = {
    {SOL_SOCKET, SO_REUSEADDR, posix::Option::ReuseAddress},
    {SOL_SOCKET, SO_KEEPALIVE, posix::Option::KeepAlive},
    {SOL_SOCKET, SO_SNDBUF, posix::Option::SendBuffer},
    {SOL_SOCKET, SO_RCVBUF, posix::Option::ReceiveBuffer},
    {IPPROTO_TCP, TCP_NODELAY, posix::Option::NoDelay},
};

const OptionEntry* FindOption(int level, int name)
{
    for (const OptionEntry& entry : kOptions) {
        if (entry.level == level && entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace
} // namespace platform

using namespace platform;

int WSAAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    const OptionEntry* entry = FindOption(level, optname);
    if (!entry)
        return Fail(WSAENOPROTOOPT, SOCKET_ERROR);
    if (!optval || optlen < 1)
        return Fail(WSAEFAULT, SOCKET_ERROR);
    int value = 0;
    // Four bytes or more are read as an int, through memcpy because optval need not be aligned.
    // With one to three bytes only the first counts, so nothing past optlen is read.
    if (optlen >= static_cast<int>(sizeof value))
        std::memcpy(&value, optval, sizeof value);
    else
        value = static_cast<unsigned char>(optval[0]); // a one-byte BOOL, as Winsock accepts
    if (posix::SetOption(record->fd, entry->option, value) != 0)
        return FailFromErrno(SOCKET_ERROR);
    return 0;
}

int WSAAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
{
    auto record = FindSocket(s);
    if (!record)
        return SOCKET_ERROR;
    // Unlike setsockopt, which takes one byte, this needs room for a whole int even for the on/off
    // options.
    if (!optval || !optlen || *optlen < static_cast<int>(sizeof(int)))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    int value = 0;
    if (level == SOL_SOCKET && optname == SO_ERROR) {
        if (posix::TakePendingError(record->fd, value) != 0)
            return FailFromErrno(SOCKET_ERROR);
        // Zero must bypass the mapping: WsaErrorFromErrno has no row for it and would turn "no
        // error" into WSAEINVAL.
        value = value == 0 ? 0 : WsaErrorFromErrno(value);
    } else {
        const OptionEntry* entry = FindOption(level, optname);
        if (!entry)
            return Fail(WSAENOPROTOOPT, SOCKET_ERROR);
        if (posix::GetOption(record->fd, entry->option, value) != 0)
            return FailFromErrno(SOCKET_ERROR);
        // The on/off options come back as exactly 0 or 1, whatever non-zero number the system
        // gives; buffer sizes pass through unchanged.
        if (entry->option == posix::Option::NoDelay || entry->option == posix::Option::KeepAlive ||
            entry->option == posix::Option::ReuseAddress)
            value = value != 0;
    }
    std::memcpy(optval, &value, sizeof value);
    *optlen = sizeof value;
    return 0;
}
