// A proxy's replies to ConnectingSocket: a loopback peer answers every connection with the input's
// bytes after the first and closes its side; the first byte picks SOCKS4, SOCKS5 or HTTP CONNECT and
// whether a user and password are set. The attempt must end, connected or failed with a reason.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "ssh2/sshlib/ConnectingSocket.h"
#include "ssh2/sshlib/ProxySecret.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace {

// RevealInto appends exactly six bytes, without a terminating zero, and reports success, so the
// login path gets a fixed password with nothing to unlock. The string list is left untouched.
class PlainSecret : public ProxySecret {
public:
    bool RevealInto(WipedBuffer& plain, std::vector<std::string>&) override
    {
        plain.Append(reinterpret_cast<const BYTE*>("secret"), 6);
        return true;
    }
};

// The proxy: on 127.0.0.1, for the whole process, one connection at a time.
class ReplyingPeer {
public:
    // The first call opens the listener and starts its thread. Later inputs reuse both and change
    // only the reply.
    static ReplyingPeer& Instance()
    {
        static ReplyingPeer peer;
        return peer;
    }
    // Must run before StartConnect, since Serve copies the reply when it accepts. The lock is
    // needed because that copy happens on the peer's thread.
    void SetReply(std::string_view reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = reply;
    }
    u_short Port() const { return m_port; }

private:
    ReplyingPeer()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays zero, so the system picks a free one and getsockname reads it back for
        // Port().
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        // Started last, because Serve uses the listener at once.
        std::thread([this] { Serve(); }).detach();
    }
    void Serve()
    {
        for (;;) {
            const SOCKET s = accept(m_listener, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                continue;
            std::string reply;
            {
                // The reply is copied so that the lock is not held during the send.
                std::lock_guard<std::mutex> lock(m_mutex);
                reply = m_reply;
            }
            send(s, reply.data(), static_cast<int>(reply.size()), 0);
            // Ends the stream after the reply while still reading what the client sends. Closing
            // with unread data could reset the connection and lose the reply before the client
            // reads it.
            shutdown(s, SD_SEND);
            char sink[4096];
            while (recv(s, sink, sizeof sink, 0) > 0) {
            }
            closesocket(s);
        }
    }

    SOCKET m_listener = INVALID_SOCKET;
    u_short m_port = 0;
    std::mutex m_mutex;
    std::string m_reply;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const uint8_t mode = input.TakeByte();
    ReplyingPeer& peer = ReplyingPeer::Instance();
    peer.SetReply(input.TakeRest());

    // Declared before the socket, which keeps a pointer to it, so it is destroyed after the
    // socket.
    PlainSecret secret;
    ConnectingSocket socket;
    socket.m_target.SetHost("10.1.2.3", 22);
    socket.m_proxyAddress.SetHost("127.0.0.1", peer.Port());
    // The two choices overlap in one byte: mode 3 gives SOCKS4 without a user, mode 4 gives SOCKS5
    // with one.
    socket.m_proxyType = mode % 3 == 0 ? ConnectingSocket::PROXY_SOCKS4
                         : mode % 3 == 1 ? ConnectingSocket::PROXY_SOCKS5
                                         : ConnectingSocket::PROXY_HTTP;
    if (mode & 4) {
        socket.m_proxyUser = "user";
        socket.m_proxyPassword = &secret;
    }
    socket.m_phaseLimitSeconds = 5;
    bool over = socket.StartConnect();
    // The wait objects are gathered anew each round. Advance runs after at most 1000 ms even if
    // none was signalled, so an attempt can also progress on elapsed time.
    while (!over) {
        CryptoPP::WaitObjectContainer container;
        socket.GetWaitObjects(container, CryptoPP::CallStack("fuzz", nullptr));
        container.Wait(1000);
        over = socket.Advance();
    }
    fuzz::Check(socket.m_state == ConnectingSocket::CS_CONNECTED || !socket.m_errorText.empty(),
                "a failed attempt says why");
    return 0;
}
