// The socket receiver and sender: transfers that never wait, whatever mode the socket's owner chose
// (the mode stays as it is), and the readiness handles they wait on.
#include "cryptopp_network/socket.h"

#include "kernel/fd_waitable.h"
#include "winsock/socket_now.h"
#include "winsock/socket_table.h"

namespace CryptoPP {

SocketReadiness::~SocketReadiness()
{
    if (m_handle)
        CloseHandle(m_handle);
}

// The handle is made on first use and kept while the socket stays the same; another socket gets a
// new one.
HANDLE SocketReadiness::For(socket_t s)
{
    if (m_handle && s == m_s)
        return m_handle;
    if (m_handle)
        CloseHandle(m_handle);
    // Cleared before the steps that can throw, so the destructor does not close the old handle
    // twice and the next call tries again.
    m_handle = nullptr;
    m_s = s;
    auto record = platform::FindSocket(s);
    if (!record)
        throw Socket::Err(s, "GetWaitObjects", WSAGetLastError());
    m_handle = platform::InsertHandle(std::make_shared<platform::FdWaitable>(record->fd, m_forWriting ? POLLOUT : POLLIN));
    if (!m_handle)
        throw Socket::Err(s, "GetWaitObjects", static_cast<int>(GetLastError()));
    return m_handle;
}

size_t SocketReceiver::Receive(byte* buffer, size_t size)
{
    if (m_eof)
        return 0;
    int got = platform::ReceiveNow(m_s, reinterpret_cast<char*>(buffer), static_cast<int>(std::min<size_t>(size, 1 << 30)));
    if (got == SOCKET_ERROR) {
        int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK)
            return 0;
        throw Socket::Err(m_s, "recv", error);
    }
    // Zero bytes mean the end of the stream if some were asked for; a request of size 0 also gets
    // 0 and must not set m_eof.
    m_eof = got == 0 && size > 0;
    return static_cast<size_t>(got);
}

void SocketReceiver::GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack)
{
    // An ended stream stays readable and would end the wait at once, so no handle is added for it.
    if (!m_eof)
        container.AddHandle(m_readable.For(m_s), CallStack("SocketReceiver::GetWaitObjects()", &callStack));
}

size_t SocketSender::Send(const byte* data, size_t size)
{
    int sent = platform::SendNow(m_s, reinterpret_cast<const char*>(data), static_cast<int>(std::min<size_t>(size, 1 << 30)));
    if (sent == SOCKET_ERROR) {
        int error = WSAGetLastError();
        // A full send buffer counts as 0 bytes sent; the caller can wait through GetWaitObjects
        // and offer the same data again.
        if (error == WSAEWOULDBLOCK)
            return 0;
        throw Socket::Err(m_s, "send", error);
    }
    return static_cast<size_t>(sent);
}

void SocketSender::GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack)
{
    container.AddHandle(m_writable.For(m_s), CallStack("SocketSender::GetWaitObjects()", &callStack));
}

} // namespace CryptoPP
