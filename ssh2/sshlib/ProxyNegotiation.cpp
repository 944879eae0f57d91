// The connecting socket's negotiation with a SOCKS4, SOCKS5 (RFC 1928, RFC 1929) or HTTP CONNECT
// proxy: each exchange builds a request into m_output, sends it and checks the reply from the
// source's queue. Bytes behind the final reply stay queued for the session.
#include "ssh2/sshlib/ConnectingSocket.h"

#include "ssh2/sshlib/ProxySecret.h"

#include <crypto++/base64.h>
#include <crypto++/misc.h>

#include <algorithm>

namespace {

// Fail's second argument takes one of these, a socket error code, a SOCKS reply code or an HTTP
// status, so the number can be read only together with the operation text.
constexpr DWORD kFail = 0x80004005u;
constexpr DWORD kNotImpl = 0x80004001u;
constexpr DWORD kUnexpected = 0x8000FFFFu;
constexpr DWORD kInvalidArg = 0x80070057u;

// A proxy reply is never waited for beyond this much queued input.
constexpr std::size_t kMaxQueuedReply = 16 * 1024;

struct ReplyText {
    BYTE code;
    const char* text;
};

const ReplyText kSocks4Replies[] = {
    {91, "Request rejected or failed"},
    {92, "Request rejected because SOCKS server cannot connect to identd on the client"},
    {93, "Request rejected because the client program and identd report different user-ids"},
};

const ReplyText kSocks5Replies[] = {
    {1, "General SOCKS server failure"}, {2, "Connection not allowed by ruleset"}, {3, "Network unreachable"},
    {4, "Host unreachable"},             {5, "Connection refused"},                {6, "TTL expired"},
    {7, "Command not supported"},        {8, "Address type not supported"},
};

// The table's size is deduced from the array, so entries can be added without an end marker. A
// code that is not listed, such as 9 for SOCKS5, gets the fallback text.
template <std::size_t N>
std::string TextOf(const ReplyText (&table)[N], BYTE code)
{
    for (const ReplyText& entry : table) {
        if (entry.code == code)
            return entry.text;
    }
    return "unrecognized reply code";
}

std::string Number(unsigned value) { return std::to_string(value); }

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

std::string JoinLines(const std::vector<std::string>& texts)
{
    std::string joined;
    // The line break goes before each text once something has been joined, so "a" and "b" give
    // "a\nb" with none at the end.
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "\n") + text;
    return joined;
}

// Yields 0 when the queue is empty, which looks like a real zero byte; callers therefore check
// MaxRetrievable first.
BYTE GetByte(CryptoPP::BufferedTransformation& from)
{
    CryptoPP::byte value = 0;
    from.Get(value);
    return value;
}

} // namespace

void ConnectingSocket::NegotiateStep()
{
    // A proxy may send its next reply, or close, before it has our request: once the request is
    // out, bytes already queued and an end already seen are examined at once, as no wake-up will
    // come for them.
    bool queuedReply = true;
    while (queuedReply) {
        queuedReply = false;
        NegotiateOnce(queuedReply);
    }
}

// One round runs through reply, request and sending in that order, so a complete reply leads to
// the next request within the same call. When SendOutput cannot finish, the state stays
// PS_SENDOUTPUT and the next call resumes there. queuedReply is set only after a request has gone
// out completely.
void ConnectingSocket::NegotiateOnce(bool& queuedReply)
{
    try {
        if (m_proxyState == PS_WAITINPUT && ReceiveProxyReply()) {
            CheckReply();
            // Still waiting after the check means the reply is incomplete, and an exhausted source
            // can bring no more of it; without this the negotiation would wait forever.
            if (m_state == CS_NEGOTIATING && m_proxyState == PS_WAITINPUT && m_source.SourceExhausted())
                Fail("Reading proxy reply", kFail, "Proxy server closed the connection before its reply was complete");
        }
        if (m_state == CS_NEGOTIATING && m_proxyState == PS_ACTOUTPUT) {
            BuildRequest();
            // Building can fail, for example on a missing password; a partly built request must
            // then not be sent.
            if (m_state == CS_NEGOTIATING)
                m_proxyState = PS_SENDOUTPUT;
        }
        if (m_state == CS_NEGOTIATING && m_proxyState == PS_SENDOUTPUT) {
            bool sent = false;
            // A socket error goes on to the outer handler, which reports it through Fail. Any
            // other exception leaves this method, so the output, which may hold the proxy
            // password, is wiped first.
            try {
                sent = SendOutput();
            } catch (const CryptoPP::Socket::Err&) {
                throw;
            } catch (...) {
                m_output.Wipe();
                throw;
            }
            if (sent) {
                m_proxyState = PS_WAITINPUT;
                queuedReply = m_source.AnyRetrievable() || m_source.SourceExhausted();
            }
        }
    } catch (const CryptoPP::Socket::Err& e) {
        Fail(e.GetOperation(), static_cast<DWORD>(e.GetErrorCode()), "");
    }
}

// Moves what has arrived into the source's queue, up to the reply bound; false after a failure.
bool ConnectingSocket::ReceiveProxyReply()
{
    for (;;) {
        // With 16000 bytes queued another 384 are accepted. The inner min keeps the subtraction
        // from wrapping around when the queue already holds more than the bound.
        CryptoPP::lword room = kMaxQueuedReply - std::min<CryptoPP::lword>(kMaxQueuedReply, m_source.MaxRetrievable());
        if (room == 0)
            break;
        CryptoPP::lword moved = room;
        // A time limit of 0 means not to wait. The call changes moved to the number of bytes it
        // really pumped, and 0 ends the loop.
        m_source.GeneralPump2(moved, true, 0, false);
        if (moved == 0)
            break;
    }
    return m_state == CS_NEGOTIATING;
}

// A check that lacks bytes returns without a failure and leaves m_proxyState at PS_WAITINPUT, so
// it is called again when more input arrives.
void ConnectingSocket::CheckReply()
{
    switch (m_proxyType) {
    case PROXY_SOCKS4:
        return CheckSocks4();
    case PROXY_SOCKS5:
        return CheckSocks5();
    case PROXY_HTTP:
        return CheckHttp();
    default:
        Fail("Checking proxy type at PS_WAITINPUT", kInvalidArg, "Invalid or unsupported proxy type at PS_WAITINPUT");
    }
}

void ConnectingSocket::BuildRequest()
{
    // Each request starts from an empty buffer; the previous one may have carried the password.
    m_output.Wipe();
    switch (m_proxyType) {
    case PROXY_SOCKS4:
        return BuildSocks4();
    case PROXY_SOCKS5:
        return BuildSocks5();
    case PROXY_HTTP:
        return BuildHttp();
    default:
        Fail("Checking proxy type at PS_ACTOUTPUT", kInvalidArg, "Invalid or unsupported proxy type at PS_ACTOUTPUT");
    }
}

// SOCKS4 (with the SOCKS4A form for a target named by name).

void ConnectingSocket::BuildSocks4()
{
    m_output.Reserve(200);
    m_output.AppendByte(4);
    m_output.AppendByte(1);
    m_output.AppendWord16(static_cast<WORD>(m_target.m_port));
    // An address of 0.0.0.x with x not 0 is the SOCKS4A sign that a host name follows the user id
    // and that the proxy is to resolve it. A name of 11 bytes makes a request of 1 + 1 + 2 + 4 + 1
    // + 11 + 1 = 21 bytes, a resolved target one of 9.
    static const BYTE kByName[4] = {0, 0, 0, 1};
    if (m_targetResolved)
        m_output.Append(&m_targetSockaddr.sin_addr.s_addr, 4);
    else
        m_output.Append(kByName, 4);
    m_output.AppendByte(0); // empty user id
    if (!m_targetResolved) {
        m_output.Append(m_target.m_data.data(), m_target.m_data.size());
        m_output.AppendByte(0);
    }
}

void ConnectingSocket::CheckSocks4()
{
    // The reply has a fixed size of 8 bytes: version, code, then a port and an address. Nothing is
    // taken from the queue until all of it is there.
    if (m_source.MaxRetrievable() < 8)
        return;
    BYTE version = GetByte(m_source);
    BYTE code = GetByte(m_source);
    // The version in a SOCKS4 reply is 0, not the 4 of the request.
    if (version != 0)
        return Fail("Reading SOCKS4 reply version", kNotImpl, "SOCKS4 reply has unrecognized version (" + Number(version) + ")");
    if (code != 90)
        return Fail("SOCKS4 connect request", code, "SOCKS4 connect request failed: " + TextOf(kSocks4Replies, code));
    // The port and address are not used, but must leave the queue or the session would read them
    // as its first bytes.
    m_source.Skip(6);
    m_state = CS_CONNECTED;
}

// SOCKS5.

void ConnectingSocket::BuildSocks5()
{
    // Each request moves m_socks5State to the reply it expects, and the reply's check moves it to
    // the next request: greeting, authentication if the proxy chose it, then connect. A failed
    // authentication request keeps its state, since Fail has already ended the negotiation.
    switch (m_socks5State) {
    case S5_GREETING: {
        static const BYTE kNoAuth[] = {5, 1, 0};
        // Version, number of methods, then the methods: 0 is no authentication, 2 is user name and
        // password. The second is offered only when there is a user name.
        static const BYTE kWithAuth[] = {5, 2, 0, 2};
        m_output.Reserve(4);
        if (m_proxyUser.empty())
            m_output.Append(kNoAuth, sizeof kNoAuth);
        else
            m_output.Append(kWithAuth, sizeof kWithAuth);
        m_socks5State = S5_METHOD_REPLY;
        return;
    }
    case S5_AUTH_REQUEST:
        if (BuildSocks5Auth())
            m_socks5State = S5_AUTH_REPLY;
        return;
    case S5_CONNECT_REQUEST:
        BuildSocks5Connect();
        m_socks5State = S5_CONNECT_REPLY;
        return;
    default:
        Fail("Checking SOCKS5 state at PS_ACTOUTPUT", kUnexpected, "Invalid SOCKS5 state at PS_ACTOUTPUT");
    }
}

// m_proxyPassword must be set; both callers test it first. On false Fail has already been called,
// so the caller has only to return.
bool ConnectingSocket::AppendPassword(WipedBuffer& to)
{
    std::vector<std::string> errors;
    if (m_proxyPassword->RevealInto(to, errors))
        return true;
    Fail("Decrypting proxy password", kFail, "Proxy password decryption failed: " + JoinLines(errors));
    return false;
}

// RFC 1929: 01, ULEN, user name, PLEN, password; both lengths capped at 255.
bool ConnectingSocket::BuildSocks5Auth()
{
    if (!m_proxyPassword) {
        Fail("Authenticating to SOCKS server", kFail, "Authentication is being used and no proxy password has been specified");
        return false;
    }
    // The largest request: 1 + 1 + 255 + 1 + 255 = 513 bytes.
    m_output.Reserve(513);
    const std::size_t userLength = std::min<std::size_t>(m_proxyUser.size(), 255);
    m_output.AppendByte(1);
    m_output.AppendByte(static_cast<BYTE>(userLength));
    m_output.Append(m_proxyUser.data(), userLength);
    // The length byte goes before the password but is known only once the password is revealed,
    // hence the separate buffer. A password of 300 bytes is cut to 255, and the length byte says
    // 255.
    WipedBuffer password;
    if (!AppendPassword(password))
        return false;
    const std::size_t passwordLength = std::min<std::size_t>(password.size(), 255);
    m_output.AppendByte(static_cast<BYTE>(passwordLength));
    m_output.Append(password.data(), passwordLength);
    return true;
}

void ConnectingSocket::BuildSocks5Connect()
{
    static const BYTE kConnect[] = {5, 1, 0};
    // The largest request: 3 fixed bytes, the address type, a length byte, a name of 255 and the
    // port, 3 + 1 + 1 + 255 + 2 = 262.
    m_output.Reserve(262);
    m_output.Append(kConnect, sizeof kConnect);
    if (m_targetResolved) {
        // Address type 1 is an IPv4 address of 4 bytes; type 3 below is a name preceded by its
        // length byte.
        m_output.AppendByte(1);
        m_output.Append(&m_targetSockaddr.sin_addr.s_addr, 4);
    } else {
        const std::size_t length = std::min<std::size_t>(m_target.m_data.size(), 255);
        m_output.AppendByte(3);
        m_output.AppendByte(static_cast<BYTE>(length));
        m_output.Append(m_target.m_data.data(), length);
    }
    m_output.AppendWord16(static_cast<WORD>(m_target.m_port));
}

void ConnectingSocket::CheckSocks5()
{
    // Separate tests instead of a switch let the connect reply and its bound address be handled in
    // one call. A good method or authentication reply sets a request state that matches none of
    // the later tests, so control returns to NegotiateOnce to build that request.
    if (m_socks5State == S5_METHOD_REPLY)
        CheckSocks5MethodReply();
    if (m_state == CS_NEGOTIATING && m_socks5State == S5_AUTH_REPLY)
        CheckSocks5AuthReply();
    if (m_state == CS_NEGOTIATING && m_socks5State == S5_CONNECT_REPLY)
        CheckSocks5ConnectReply();
    if (m_state == CS_NEGOTIATING && m_socks5State == S5_BOUND_ADDRESS)
        CheckSocks5BoundAddress();
}

bool ConnectingSocket::CheckSocks5MethodReply()
{
    if (m_source.MaxRetrievable() < 2)
        return false;
    BYTE version = GetByte(m_source);
    BYTE method = GetByte(m_source);
    if (version != 5) {
        Fail("Reading SOCKS5 reply version", kNotImpl, "SOCKS5 reply has unrecognized version (" + Number(version) + ")");
        return false;
    }
    // Method 2 counts only if it was offered, that is, with a user name; a proxy that picks it
    // unasked is reported below.
    if (method == 0 || (method == 2 && !m_proxyUser.empty())) {
        m_proxyState = PS_ACTOUTPUT;
        m_socks5State = method == 0 ? S5_CONNECT_REQUEST : S5_AUTH_REQUEST;
        return true;
    }
    if (method == 2)
        Fail("SOCKS5 method negotiation", kUnexpected,
             "SOCKS5 method negotiation failed - server demands username-password, but we don't have a username");
    else if (method == 255)
        Fail("SOCKS5 method negotiation", kFail, "SOCKS5 method negotiation failed - no matching authentication method");
    else
        Fail("SOCKS5 method negotiation", kNotImpl, "SOCKS5 method negotiation failed - unrecognized method presented by server");
    return false;
}

bool ConnectingSocket::CheckSocks5AuthReply()
{
    if (m_source.MaxRetrievable() < 2)
        return false;
    BYTE version = GetByte(m_source);
    BYTE status = GetByte(m_source);
    // The authentication exchange has a version number of its own, 1, not the 5 of the other
    // SOCKS5 replies.
    if (version != 1) {
        Fail("Reading SOCKS5 auth reply version", kNotImpl, "SOCKS5 auth reply has unrecognized version (" + Number(version) + ")");
        return false;
    }
    if (status != 0) {
        Fail("Authenticating to SOCKS5 proxy server", kFail, "SOCKS5 proxy authentication failed with code " + Number(status));
        return false;
    }
    m_proxyState = PS_ACTOUTPUT;
    m_socks5State = S5_CONNECT_REQUEST;
    return true;
}

bool ConnectingSocket::CheckSocks5ConnectReply()
{
    // Five bytes cover version, reply, reserved byte, address type and the first address byte. For
    // a name that last one is its length, so the GetByte in case 3 has a byte to read.
    if (m_source.MaxRetrievable() < 5)
        return false;
    BYTE version = GetByte(m_source);
    BYTE reply = GetByte(m_source);
    if (version != 5) {
        Fail("Reading SOCKS5 connect reply version", kNotImpl,
             "SOCKS5 connect reply has unrecognized version (" + Number(version) + ")");
        return false;
    }
    if (reply != 0) {
        Fail("SOCKS5 connect request", reply, "SOCKS5 connect request failed: " + TextOf(kSocks5Replies, reply));
        return false;
    }
    m_source.Skip(1);
    BYTE type = GetByte(m_source);
    switch (type) {
    case 1:
        m_boundAddress.m_type = NetAddress::IP4;
        // The size set here is also the number of address bytes that CheckSocks5BoundAddress waits
        // for and reads.
        m_boundAddress.m_data.assign(4, 0);
        break;
    case 3:
        m_boundAddress.m_type = NetAddress::DNSNAME;
        m_boundAddress.m_data.assign(GetByte(m_source), 0);
        break;
    case 4:
        m_boundAddress.m_type = NetAddress::IP6;
        m_boundAddress.m_data.assign(16, 0);
        break;
    default:
        Fail("Reading address type in SOCKS5 connect reply", kNotImpl,
             "SOCKS5 connect reply has unrecognized address type (" + Number(type) + ")");
        return false;
    }
    m_socks5State = S5_BOUND_ADDRESS;
    return true;
}

bool ConnectingSocket::CheckSocks5BoundAddress()
{
    // The address is followed by a 2-byte port: 6 bytes in all for IPv4, 18 for IPv6. Until they
    // are there nothing is taken, and m_socks5State brings the next call back here without parsing
    // the header again.
    if (m_source.MaxRetrievable() < m_boundAddress.m_data.size() + 2)
        return false;
    m_source.Get(m_boundAddress.m_data.data(), m_boundAddress.m_data.size());
    CryptoPP::word16 port = 0;
    m_source.GetWord16(port);
    m_boundAddress.m_port = port;
    m_state = CS_CONNECTED;
    return true;
}

// HTTP CONNECT.

std::string ConnectingSocket::TargetHostText() const
{
    if (!m_targetResolved)
        return m_target.DnsNameText();
    in_addr address{};
    address.s_addr = m_targetSockaddr.sin_addr.s_addr;
    // inet_ntoa returns a buffer of its own that a later call overwrites; the returned std::string
    // copies it at once.
    return inet_ntoa(address);
}

void ConnectingSocket::BuildHttp()
{
    const std::string host = TargetHostText();
    // A line break would end the request line or the header early and let the text add lines.
    if (HasLineBreak(host))
        return Fail("HTTP CONNECT request", kInvalidArg, "HTTP CONNECT request refused: the target host name holds a line break");
    if (HasLineBreak(m_proxyUser))
        return Fail("HTTP CONNECT request", kInvalidArg, "HTTP CONNECT request refused: the proxy user name holds a line break");
    m_output.Reserve(1024);
    // For a target named example.com and port 22 this gives "CONNECT example.com:22 HTTP/1.0".
    const std::string requestLine = "CONNECT " + host + ":" + Number(m_target.m_port) + " HTTP/1.0\r\n";
    m_output.Append(requestLine.data(), requestLine.size());
    if (m_proxyPassword) {
        WipedBuffer credentials;
        credentials.Append(m_proxyUser.data(), m_proxyUser.size());
        credentials.AppendByte(':');
        // The request line is already in the output here, but Fail has ended the negotiation, so
        // NegotiateOnce does not send it.
        if (!AppendPassword(credentials))
            return;
        // Without an attachment given, the encoder queues its output for Get. The false turns off
        // line breaks, which would split the header. As an example, "user:pass" becomes
        // "dXNlcjpwYXNz".
        CryptoPP::Base64Encoder encoder(nullptr, false);
        encoder.Put(credentials.data(), credentials.size());
        encoder.MessageEnd();
        static const char kHeader[] = "Proxy-Authorization: Basic ";
        m_output.Append(kHeader, sizeof kHeader - 1);
        CryptoPP::byte chunk[256];
        while (std::size_t got = encoder.Get(chunk, sizeof chunk))
            m_output.Append(chunk, got);
        CryptoPP::SecureWipeBuffer(chunk, sizeof chunk); // a plain memset here is a dead store
        m_output.Append("\r\n", 2);
    }
    // The empty line that ends the request's headers, needed with or without the authorization
    // line.
    m_output.Append("\r\n", 2);
}

void ConnectingSocket::CheckHttp()
{
    // Bytes are taken one at a time so that none behind the empty line leaves the queue:
    // CS_CONNECTED stops the loop right there. An unfinished line stays in m_httpLines and is
    // continued by the next call.
    while (m_state == CS_NEGOTIATING && m_source.MaxRetrievable() > 0) {
        if (m_httpLines.empty())
            m_httpLines.emplace_back();
        std::string& line = m_httpLines.back();
        line.push_back(static_cast<char>(GetByte(m_source)));
        if (line.size() > kMaxHttpLine)
            return Fail("Reading HTTP response", kFail, "Invalid HTTP response: line too long");
        // Only CR LF ends a line; a lone LF stays part of its text.
        if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0)
            continue;
        if (m_httpLines.size() == 1) {
            if (CheckHttpStatusLine(line))
                m_httpLines.emplace_back();
        } else if (line == "\r\n") {
            m_state = CS_CONNECTED;
        } else if (m_httpLines.size() >= kMaxHttpLines) {
            return Fail("Reading HTTP response", kFail, "Invalid HTTP response: too many header lines");
        } else {
            // Adding an element may move the strings, so line must not be used after this; the
            // next pass takes a new reference.
            m_httpLines.emplace_back();
        }
    }
}

bool ConnectingSocket::CheckHttpStatusLine(const std::string& line)
{
    auto invalid = [this](const char* what) {
        Fail("Reading HTTP response", kFail, std::string("Invalid HTTP response: ") + what);
        return false;
    };
    auto isDigit = [&line](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    // The shortest valid line, "HTTP/1.0 200" with CR LF, has 14 characters. The fixed positions
    // read below, up to 12, depend on this check.
    if (line.size() < 14)
        return invalid("status line too short");
    if (line.compare(0, 4, "HTTP") != 0)
        return invalid("unrecognized protocol name");
    if (line.compare(4, 5, "/1.0 ") != 0 && line.compare(4, 5, "/1.1 ") != 0)
        return invalid("unrecognized HTTP protocol version");
    if (!isDigit(9) || !isDigit(10) || !isDigit(11))
        return invalid("status code not numeric");
    // With exactly 14 characters position 12 is the CR, so a space is required only in longer
    // lines.
    if (line.size() > 14 && line[12] != ' ')
        return invalid("status code followed by unexpected character");
    // Any status from 200 to 299 counts as success.
    if (line[9] == '2')
        return true;
    const std::string status = line.substr(9, 3);
    // The reason starts at 13, and the 15 left out are those 13 characters and CR LF: "HTTP/1.0
    // 407 Denied" with its line end has 21, which leaves 6 for "Denied".
    const std::string reason = line.size() > 14 ? ", reason: " + line.substr(13, line.size() - 15) : "";
    // stoul cannot throw here, as the three characters were checked to be digits.
    Fail("HTTP CONNECT request", static_cast<DWORD>(std::stoul(status)), "HTTP CONNECT request failed: status " + status + reason);
    return false;
}
