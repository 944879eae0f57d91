// A relay on a free loopback port between the client and a real server, for what a server
// cannot be made to do in a key exchange: it forwards both ways, keeps every message the client
// sends before its SSH_MSG_NEWKEYS, and passes each message the server sends before its
// SSH_MSG_NEWKEYS through a rewrite that returns the messages to send in its place. Messages are
// framed again with fresh padding (no MAC or cipher is in force yet); after NEWKEYS bytes pass as
// they are.
#pragma once

#include <winsock2.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SshTest {

class KexRelay {
public:
    // Payload in, payloads out (several, one, or none to drop it).
    using Rewrite = std::function<std::vector<std::string>(const std::string& payload)>;

    KexRelay(unsigned int serverPort, Rewrite rewrite);
    ~KexRelay();
    KexRelay(const KexRelay&) = delete;
    KexRelay& operator=(const KexRelay&) = delete;

    unsigned int Port() const { return m_port; }
    // The client's messages up to its NEWKEYS, in order.
    std::vector<std::string> ClientMessages() const;

private:
    void Serve(unsigned int serverPort);
    bool RelayKexMessages(SOCKET from, SOCKET to, const Rewrite& rewrite, std::vector<std::string>* record);
    void Pump(SOCKET from, SOCKET to, const Rewrite& rewrite, std::vector<std::string>* record);

    Rewrite m_rewrite;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned int m_port = 0;
    mutable std::mutex m_lock;
    std::vector<std::string> m_clientMessages;
    std::thread m_thread;
};

// The payload with its first byte (the message number) and its body.
inline std::string MessageWith(unsigned char number, const std::string& body = "")
{
    return std::string(1, static_cast<char>(number)) + body;
}

} // namespace SshTest
