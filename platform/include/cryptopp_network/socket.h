// A Windows Sockets socket as the crypto library's socket classes give it: the socket object with
// its error type, the receiver and sender over it, and the network source and sink on a socket.
#pragma once

#include "cryptopp_network/network.h"

#include <winsock2.h>

#include <string>

namespace CryptoPP {

typedef SOCKET socket_t;

class Socket {
public:
    // A failed socket call: the operation's name and its Winsock error code.
    class Err : public OS_Error {
    public:
        Err(socket_t s, const std::string& operation, int error);
        socket_t GetSocket() const { return m_s; }

    private:
        socket_t m_s;
    };

    explicit Socket(socket_t s = INVALID_SOCKET, bool own = false) : m_s(s), m_own(own) {}
    // A copy refers to the same socket without owning it.
    Socket(const Socket& other) : m_s(other.m_s), m_own(false) {}
    Socket& operator=(const Socket&) = delete;
    virtual ~Socket();

    bool GetOwnership() const { return m_own; }
    void SetOwnership(bool own) { m_own = own; }
    operator socket_t() const { return m_s; }
    socket_t GetSocket() const { return m_s; }
    // Closes an owned socket first.
    void AttachSocket(socket_t s, bool own = false);
    socket_t DetachSocket();
    void CloseSocket();

    // A new owned socket of the type; a stream socket is a TCP socket made on a base provider of the
    // protocol catalogue. Err names the failed call: "WSAEnumProtocols - first call" or "- second
    // call", "WSASocket" or "socket".
    void Create(int nType = SOCK_STREAM);
    void Bind(unsigned int port, const char* addr = nullptr);
    void Bind(const sockaddr* psa, int saLen);
    void Listen(int backlog = 5);
    // True when connected at once, false when a non-blocking connect is under way. The address is
    // a dotted IPv4 address or a host name.
    bool Connect(const char* addr, unsigned int port);
    bool Connect(const sockaddr* psa, int saLen);
    // False when a non-blocking socket has no connection waiting; the new socket is owned by s.
    bool Accept(Socket& s, sockaddr* psa = nullptr, int* psaLen = nullptr);
    void GetSockName(sockaddr* psa, int* psaLen);
    void GetPeerName(sockaddr* psa, int* psaLen);
    unsigned int Send(const byte* buf, size_t bufLen, int flags = 0);
    unsigned int Receive(byte* buf, size_t bufLen, int flags = 0);
    void ShutDown(int how = SD_SEND);
    void IOCtl(long cmd, ULONG* argp);

    // The port of a decimal text, else of the protocol's service of that name in the services
    // database; a name the database lacks raises Err "getservbyname".
    static unsigned short PortNameToNumber(const char* name, const char* protocol = "tcp");

    static void StartSockets();
    static void ShutdownSockets();
    static int GetLastError();
    static void SetLastError(int errorCode);

protected:
    virtual void SocketChanged() {}
    // Throws Err for the operation when result is SOCKET_ERROR.
    void CheckAndHandleError(const char* operation, int result) const;

    socket_t m_s;
    bool m_own;
};

// The readiness of a socket as a handle to wait on; remade when the socket changes.
class SocketReadiness {
public:
    explicit SocketReadiness(bool forWriting) : m_forWriting(forWriting) {}
    SocketReadiness(const SocketReadiness&) = delete;
    SocketReadiness& operator=(const SocketReadiness&) = delete;
    ~SocketReadiness();
    HANDLE For(socket_t s);

private:
    bool m_forWriting;
    socket_t m_s = INVALID_SOCKET;
    HANDLE m_handle = nullptr;
};

class SocketReceiver : public NetworkReceiver {
public:
    explicit SocketReceiver(Socket& s) : m_s(s), m_readable(false) {}
    size_t Receive(byte* buffer, size_t size) override;
    bool EofReceived() const override { return m_eof; }
    unsigned int GetMaxWaitObjectCount() const override { return 1; }
    void GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack) override;

private:
    Socket& m_s;
    SocketReadiness m_readable;
    bool m_eof = false;
};

class SocketSender : public NetworkSender {
public:
    explicit SocketSender(Socket& s) : m_s(s), m_writable(true) {}
    size_t Send(const byte* data, size_t size) override;
    void SendEof() override { m_s.ShutDown(SD_SEND); }
    unsigned int GetMaxWaitObjectCount() const override { return 1; }
    void GetWaitObjects(WaitObjectContainer& container, CallStack const& callStack) override;

private:
    Socket& m_s;
    SocketReadiness m_writable;
};

class SocketSource : public NetworkSource, public Socket {
public:
    explicit SocketSource(socket_t s = INVALID_SOCKET, bool pumpAll = false, BufferedTransformation* attachment = nullptr)
        : NetworkSource(attachment), Socket(s), m_receiver(*this)
    {
        if (pumpAll)
            PumpAll();
    }

private:
    NetworkReceiver& AccessReceiver() override { return m_receiver; }
    SocketReceiver m_receiver;
};

class SocketSink : public NetworkSink, public Socket {
public:
    explicit SocketSink(socket_t s = INVALID_SOCKET, unsigned int maxBufferSize = 0, unsigned int autoFlushBound = 16 * 1024)
        : NetworkSink(maxBufferSize, autoFlushBound), Socket(s), m_sender(*this)
    {
    }

private:
    NetworkSender& AccessSender() override { return m_sender; }
    SocketSender m_sender;
};

} // namespace CryptoPP
