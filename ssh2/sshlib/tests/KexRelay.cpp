/*
 * Relays one connection between a client and a server on the loopback interface and lets a test
 * change the server's messages during the key exchange. The constructor opens the listener and
 * starts a thread in Serve, which accepts one client, connects to the server and runs a Pump for
 * each direction. A Pump goes through three phases: identification lines, unencrypted packets up
 * to NEWKEYS, then plain bytes. The two directions share only the list of client messages, guarded
 * by m_lock.
 */
#include "ssh2/sshlib/tests/KexRelay.h"

#include <cstdint>

namespace SshTest {

namespace {

constexpr unsigned char kMsgNewKeys = 21;
// Bounds the allocation made for a length field that comes straight from the wire.
constexpr uint32_t kMaxPacket = 256 * 1024;

// Reads exactly length bytes; false at the end of the stream.
bool ReadExactly(SOCKET from, char* data, size_t length)
{
    while (length > 0) {
        // recv may return fewer bytes than asked for, so the loop goes on until the count is
        // complete.
        const int got = recv(from, data, static_cast<int>(length), 0);
        if (got <= 0)
            return false;
        data += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

bool SendAll(SOCKET to, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int put = send(to, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (put <= 0)
            return false;
        sent += static_cast<size_t>(put);
    }
    return true;
}

// Lines up to and including the identification line.
bool RelayIdentification(SOCKET from, SOCKET to)
{
    // Reading byte by byte takes nothing beyond the newline, so the first binary packet stays in
    // the socket for RelayKexMessages. Lines before the one that starts with "SSH-" are passed on
    // too.
    std::string line;
    char c = 0;
    while (ReadExactly(from, &c, 1)) {
        line += c;
        if (c != '\n')
            continue;
        if (!SendAll(to, line))
            return false;
        if (line.rfind("SSH-", 0) == 0)
            return true;
        line.clear();
    }
    return false;
}

uint32_t BigEndian32(const char* bytes)
{
    // Unsigned bytes keep a value of 0x80 or more from being sign-extended before the shift.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
}

// A binary packet for the payload with no cipher: at least 4 bytes of padding to a multiple of 8.
std::string Frame(const std::string& payload)
{
    // The 5 counts the length field and the padding byte. A 1-byte payload gives 8 - 6 = 2, raised
    // to 10: the packet is 5 + 1 + 10 = 16 bytes and its length field, which leaves out its own 4
    // bytes, is 12.
    size_t padding = 8 - (5 + payload.size()) % 8;
    if (padding < 4)
        padding += 8;
    const uint32_t length = static_cast<uint32_t>(1 + payload.size() + padding);
    std::string packet;
    for (int shift = 24; shift >= 0; shift -= 8)
        packet += static_cast<char>((length >> shift) & 0xFF);
    packet += static_cast<char>(padding);
    packet += payload;
    packet.append(padding, '\0');
    return packet;
}

} // namespace

KexRelay::KexRelay(unsigned int serverPort, Rewrite rewrite) : m_rewrite(std::move(rewrite))
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 1);
    int length = sizeof address;
    // The port was left at 0 in bind, so the system chose one; it has to be read back before
    // Port() can report it.
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because Serve uses m_listener from its first line.
    m_thread = std::thread([this, serverPort] { Serve(serverPort); });
}

KexRelay::~KexRelay()
{
    // A connection of our own ends an accept that is still waiting.
    SOCKET wake = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(m_port));
    connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
    closesocket(wake);
    // Serve uses the listener and the members, so it must have ended before they go.
    m_thread.join();
    closesocket(m_listener);
    WSACleanup();
}

std::vector<std::string> KexRelay::ClientMessages() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_clientMessages;
}

void KexRelay::Serve(unsigned int serverPort)
{
    SOCKET client = accept(m_listener, nullptr, nullptr);
    SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(serverPort));
    if (client != INVALID_SOCKET &&
        connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Each direction needs its own thread because recv blocks. Only the client's side is
        // recorded, and only the server's side is rewritten.
        std::thread upstream([&] { Pump(client, server, nullptr, &m_clientMessages); });
        Pump(server, client, m_rewrite, nullptr);
        upstream.join();
    }
    closesocket(server);
    if (client != INVALID_SOCKET)
        closesocket(client);
}

// Binary packets up to and including NEWKEYS; false when the stream ends or breaks first.
bool KexRelay::RelayKexMessages(SOCKET from, SOCKET to, const Rewrite& rewrite, std::vector<std::string>* record)
{
    for (;;) {
        char header[5];
        if (!ReadExactly(from, header, sizeof header))
            return false;
        const uint32_t length = BigEndian32(header);
        const auto padding = static_cast<unsigned char>(header[4]);
        // Guarantees that length is at least 1 and covers the padding, so neither subtraction
        // below can wrap. With length 12 and padding 10 the body has 11 bytes and the payload 1.
        if (length < 1u + padding || length > kMaxPacket)
            return false;
        std::string body(length - 1, '\0');
        if (!ReadExactly(from, body.data(), body.size()))
            return false;
        const std::string payload = body.substr(0, body.size() - padding);
        if (record) {
            std::lock_guard<std::mutex> guard(m_lock);
            record->push_back(payload);
        }
        std::string out;
        // With no rewrite set the payload goes on unchanged but newly framed. An empty result
        // leaves out empty, and SendAll then succeeds without sending.
        for (const std::string& replaced : rewrite ? rewrite(payload) : std::vector<std::string>{payload})
            out += Frame(replaced);
        if (!SendAll(to, out))
            return false;
        // Looks at the message received, not at its replacement, so the phase ends here even when
        // the rewrite drops or changes NEWKEYS.
        if (!payload.empty() && static_cast<unsigned char>(payload[0]) == kMsgNewKeys)
            return true;
    }
}

// Ends by closing the sending half of `to` once `from` ends.
void KexRelay::Pump(SOCKET from, SOCKET to, const Rewrite& rewrite, std::vector<std::string>* record)
{
    if (RelayIdentification(from, to) && RelayKexMessages(from, to, rewrite, record)) {
        char buffer[16384];
        for (int got; (got = recv(from, buffer, sizeof buffer, 0)) > 0;)
            if (!SendAll(to, std::string(buffer, static_cast<size_t>(got))))
                break;
    }
    // Reached after a failure in any phase as well, so the receiver sees the end of the stream
    // while the opposite direction can still finish.
    shutdown(to, SD_SEND);
}

} // namespace SshTest
