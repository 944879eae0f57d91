// The TCP connection of a session: the plain connecting socket, and a SOCKS4, SOCKS5 or HTTP
// CONNECT proxy negotiated with when one is set (m_proxyAddress not NONE); the negotiation's phase
// has the time limit of the others. Failures are kept in the fields, never thrown.
#pragma once

#include "foundation/PlainConnectingSocket.h"
#include "ssh2/sshlib/WipedBuffer.h"

#include <string>
#include <vector>

class ProxySecret;

class ConnectingSocket : public PlainConnectingSocket {
public:
    enum ProxyState : DWORD { PS_ACTOUTPUT, PS_SENDOUTPUT, PS_WAITINPUT };
    enum Socks5State : DWORD {
        S5_GREETING,
        S5_METHOD_REPLY,
        S5_AUTH_REQUEST,
        S5_AUTH_REPLY,
        S5_CONNECT_REQUEST,
        S5_CONNECT_REPLY,
        S5_BOUND_ADDRESS
    };
    enum ProxyType : DWORD { PROXY_SOCKS4, PROXY_SOCKS5, PROXY_HTTP };

    // Bounds of an HTTP proxy's response.
    static constexpr std::size_t kMaxHttpLine = 8192;
    static constexpr std::size_t kMaxHttpLines = 128;

    // Moves m_output to the socket without blocking; true once every byte has left the sink.
    bool SendOutput();

    DWORD m_proxyState = PS_ACTOUTPUT;
    DWORD m_socks5State = S5_GREETING;
    std::vector<std::string> m_httpLines;
    NetAddress m_boundAddress;
    DWORD m_proxyType = PROXY_SOCKS4;
    NetAddress m_proxyAddress;
    std::string m_proxyUser;
    ProxySecret* m_proxyPassword = nullptr; // not owned; lives until the attempt is over
    bool m_resolveLocally = false;
    WipedBuffer m_output;
    bool m_putPending = true;

protected:
    bool CheckAddresses() override;
    const NetAddress* FirstHop() const override;
    bool ResolvesTargetLocally() const override { return m_resolveLocally; }
    void NegotiateStep() override;
    void GetNegotiationWaitObjects(CryptoPP::WaitObjectContainer& container, CryptoPP::CallStack const& callStack) override;
    void OnFail() override { m_output.Wipe(); }

private:
    // One pass; sets queuedReply when a request went out while reply bytes or the end of the
    // connection had already arrived.
    void NegotiateOnce(bool& queuedReply);
    bool ReceiveProxyReply();
    void CheckReply();
    void BuildRequest();
    void BuildSocks4();
    void CheckSocks4();
    void BuildSocks5();
    void CheckSocks5();
    bool BuildSocks5Auth();
    void BuildSocks5Connect();
    bool CheckSocks5MethodReply();
    bool CheckSocks5AuthReply();
    bool CheckSocks5ConnectReply();
    bool CheckSocks5BoundAddress();
    void BuildHttp();
    void CheckHttp();
    bool CheckHttpStatusLine(const std::string& line);
    bool AppendPassword(WipedBuffer& to);
    std::string TargetHostText() const;
};
