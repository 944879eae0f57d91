// The TCP connection of a session, opened without ever blocking the driving thread: names are
// resolved on worker threads, the socket connects without blocking, a SOCKS4, SOCKS5 or HTTP
// CONNECT proxy is negotiated with when one is set, and each phase has a time limit. The driver
// alternates between waiting on GetWaitObjects and calling Advance until the attempt is over:
// m_state CS_CONNECTED with m_source and m_sink carrying the session, or CS_FAILED with the step,
// code and text of the failure. Failures are kept in these fields, never thrown.
#pragma once

#include "ssh2/sshlib/NetAddress.h"
#include "ssh2/sshlib/ResolveHostName.h"
#include "ssh2/sshlib/ThreadRef.h"
#include "ssh2/sshlib/WipedBuffer.h"

#include <cryptopp_network/socket.h>

#include <string>
#include <vector>

class ProxySecret;

class ConnectingSocket : public CryptoPP::Waitable {
public:
    enum State : DWORD {
        CS_INITIAL,
        CS_RESOLVING_CONNECTTO,
        CS_CONNECTTO_RESOLVED,
        CS_RESOLVING_TARGET,
        CS_READY_TO_CONNECT,
        CS_CONNECTING,
        CS_NEGOTIATING,
        CS_CONNECTED,
        CS_FAILED
    };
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

    ConnectingSocket();
    ~ConnectingSocket() override;
    ConnectingSocket(const ConnectingSocket&) = delete;
    ConnectingSocket& operator=(const ConnectingSocket&) = delete;

    // Called once, after the target and proxy fields are set; true when the attempt is over.
    bool StartConnect();
    // Called after each wake-up of the driver's wait; never blocks; true when the attempt is over.
    bool Advance();

    unsigned int GetMaxWaitObjectCount() const override;
    // The objects of the present state, and in each timed phase a wake-up when its limit is over.
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, CryptoPP::CallStack const& callStack) override;

    // The one way into CS_FAILED; an empty text is composed from the step and the code's system text.
    void Fail(const std::string& step, DWORD code, const std::string& text);
    // Moves m_output to the socket without blocking; true once every byte has left the sink.
    bool SendOutput();

    DWORD m_state = CS_INITIAL;
    DWORD m_proxyState = PS_ACTOUTPUT;
    DWORD m_socks5State = S5_GREETING;
    std::vector<std::string> m_httpLines;
    NetAddress m_boundAddress;
    NetAddress m_connectTo;
    NetAddress m_target;
    DWORD m_proxyType = PROXY_SOCKS4;
    NetAddress m_proxyAddress;
    std::string m_proxyUser;
    ProxySecret* m_proxyPassword = nullptr; // not owned; lives until the attempt is over
    bool m_resolveLocally = false;
    sockaddr_in m_connectToSockaddr{};
    sockaddr_in m_targetSockaddr{};
    bool m_targetResolved = false;
    ULONGLONG m_phaseStart = 0; // milliseconds of GetTickCount64 when the present timed phase began
    DWORD m_phaseLimitSeconds = 30;
    ThreadRef<ResolveHostName> m_resolver;
    HANDLE m_connectEvent = nullptr;
    CryptoPP::SocketSource m_source;
    CryptoPP::SocketSink m_sink;
    WipedBuffer m_output;
    bool m_putPending = true;
    std::string m_failedStep;
    DWORD m_errorCode = 0;
    std::string m_errorText;

private:
    void StartResolving(const NetAddress& name, DWORD state);
    // The resolver's first address as a socket address with the port, or false when it failed.
    bool TakeResolved(DWORD port, sockaddr_in& address);
    void DecideTarget();
    bool ConnectSocket();
    void CheckConnected();
    bool IsTimedPhase() const;
    bool PhaseOver() const;
    void EnterPhase(DWORD state);

    // Proxy negotiation.
    void NegotiateStep();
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
