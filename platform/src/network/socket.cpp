// The socket object: Winsock calls that throw Socket::Err when they fail.
#include "cryptopp_network/socket.h"

#include <cstring>

namespace CryptoPP {

Socket::Err::Err(socket_t s, const std::string& operation, int error)
    : OS_Error(IO_ERROR, "Socket: " + operation + " operation failed with error " + std::to_string(error), operation,
               error),
      m_s(s)
{
}

Socket::~Socket()
{
    if (m_own) {
        // A destructor must not let an exception out, so a failing close is swallowed here; a
        // socket attached without ownership stays open.
        try {
            CloseSocket();
        } catch (...) {
        }
    }
}

void Socket::AttachSocket(socket_t s, bool own)
{
    // The socket owned so far is closed first; if that throws, the new one is not attached and
    // still belongs to the caller.
    if (m_own)
        CloseSocket();
    m_s = s;
    m_own = own;
    SocketChanged();
}

socket_t Socket::DetachSocket()
{
    socket_t s = m_s;
    // m_own stays as it was, yet nothing is closed later: CloseSocket returns at once on
    // INVALID_SOCKET.
    m_s = INVALID_SOCKET;
    SocketChanged();
    return s;
}

void Socket::CloseSocket()
{
    if (m_s == INVALID_SOCKET)
        return;
    socket_t s = m_s;
    // The member is cleared before closesocket, so a throw from it leaves no handle behind that
    // the destructor would close a second time.
    m_s = INVALID_SOCKET;
    SocketChanged();
    CheckAndHandleError("closesocket", closesocket(s));
}

void Socket::Bind(unsigned int port, const char* addr)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    // A null addr binds to all local interfaces; other text must be a dotted address, as no name
    // lookup is done here.
    sa.sin_addr.s_addr = addr ? inet_addr(addr) : htonl(INADDR_ANY);
    if (sa.sin_addr.s_addr == INADDR_NONE)
        throw Err(m_s, "inet_addr", WSAEINVAL);
    Bind(reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

void Socket::Bind(const sockaddr* psa, int saLen) { CheckAndHandleError("bind", bind(m_s, psa, saLen)); }
void Socket::Listen(int backlog) { CheckAndHandleError("listen", listen(m_s, backlog)); }

bool Socket::Connect(const char* addr, unsigned int port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<u_short>(port));
    sa.sin_addr.s_addr = inet_addr(addr);
    // Text that is not a dotted address is looked up as a host name, and the first address found
    // is used.
    if (sa.sin_addr.s_addr == INADDR_NONE) {
        hostent* host = gethostbyname(addr);
        if (!host)
            throw Err(m_s, "gethostbyname", GetLastError());
        std::memcpy(&sa.sin_addr.s_addr, host->h_addr, sizeof sa.sin_addr.s_addr);
    }
    return Connect(reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

bool Socket::Connect(const sockaddr* psa, int saLen)
{
    if (connect(m_s, psa, saLen) == 0)
        return true;
    int error = GetLastError();
    // On a non-blocking socket the connection is still under way, so false means not yet rather
    // than failed.
    if (error == WSAEWOULDBLOCK)
        return false;
    throw Err(m_s, "connect", error);
}

bool Socket::Accept(Socket& target, sockaddr* psa, int* psaLen)
{
    socket_t s = accept(m_s, psa, psaLen);
    if (s == INVALID_SOCKET) {
        int error = GetLastError();
        if (error == WSAEWOULDBLOCK)
            return false;
        throw Err(m_s, "accept", error);
    }
    // The target closes a socket it already owned and owns the accepted one from here on.
    target.AttachSocket(s, true);
    return true;
}

void Socket::GetSockName(sockaddr* psa, int* psaLen) { CheckAndHandleError("getsockname", getsockname(m_s, psa, psaLen)); }
void Socket::GetPeerName(sockaddr* psa, int* psaLen) { CheckAndHandleError("getpeername", getpeername(m_s, psa, psaLen)); }

unsigned int Socket::Send(const byte* buf, size_t bufLen, int flags)
{
    // The length parameter is an int, so one call takes at most 1 << 30 bytes: of 3 GiB at most 1
    // GiB is sent, and the caller must go on from the returned count.
    int sent = send(m_s, reinterpret_cast<const char*>(buf), static_cast<int>(std::min<size_t>(bufLen, 1 << 30)), flags);
    CheckAndHandleError("send", sent);
    return static_cast<unsigned int>(sent);
}

unsigned int Socket::Receive(byte* buf, size_t bufLen, int flags)
{
    int got = recv(m_s, reinterpret_cast<char*>(buf), static_cast<int>(std::min<size_t>(bufLen, 1 << 30)), flags);
    CheckAndHandleError("recv", got);
    return static_cast<unsigned int>(got);
}

void Socket::ShutDown(int how) { CheckAndHandleError("shutdown", shutdown(m_s, how)); }
void Socket::IOCtl(long cmd, ULONG* argp) { CheckAndHandleError("ioctlsocket", ioctlsocket(m_s, cmd, argp)); }

void Socket::StartSockets()
{
    WSADATA data;
    // WSAStartup returns its error code itself; WSAGetLastError is not to be relied on before it
    // has succeeded.
    if (int error = WSAStartup(MAKEWORD(2, 0), &data); error != 0)
        throw Err(INVALID_SOCKET, "WSAStartup", error);
}

void Socket::ShutdownSockets()
{
    if (WSACleanup() != 0)
        throw Err(INVALID_SOCKET, "WSACleanup", GetLastError());
}

int Socket::GetLastError() { return WSAGetLastError(); }
void Socket::SetLastError(int errorCode) { WSASetLastError(errorCode); }

void Socket::CheckAndHandleError(const char* operation, int result) const
{
    if (result == SOCKET_ERROR)
        throw Err(m_s, operation, GetLastError());
}

} // namespace CryptoPP
