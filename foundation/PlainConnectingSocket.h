// A TCP connection opened without ever blocking the driving thread: names are resolved on worker
// threads, the socket connects without blocking, and each phase has a time limit. The driver
// alternates between waiting on GetWaitObjects and calling Advance until the attempt is over:
// m_state CS_CONNECTED with m_source and m_sink carrying the connection, or CS_FAILED with the step,
// code and text of the failure. Failures are kept in these fields, never thrown. A derived class may
// connect to another first hop and negotiate over it (CS_NEGOTIATING) before the connection counts
// as made: sshlib's ConnectingSocket does so with a proxy.
#pragma once

#include "foundation/NetAddress.h"
#include "foundation/ResolveHostName.h"
#include "foundation/ThreadRef.h"

#include <cryptopp_network/socket.h>

#include <string>

class PlainConnectingSocket : public CryptoPP::Waitable {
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

    PlainConnectingSocket();
    ~PlainConnectingSocket() override;
    PlainConnectingSocket(const PlainConnectingSocket&) = delete;
    PlainConnectingSocket& operator=(const PlainConnectingSocket&) = delete;

    // Called once, after the target (and a derived class's fields) are set; true when the attempt is over.
    bool StartConnect();
    // Called after each wake-up of the driver's wait; never blocks; true when the attempt is over.
    bool Advance();

    unsigned int GetMaxWaitObjectCount() const override;
    // The objects of the present state, and in each timed phase a wake-up when its limit is over.
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, CryptoPP::CallStack const& callStack) override;

    // The one way into CS_FAILED; an empty text is composed from the step and the code's system text.
    void Fail(const std::string& step, DWORD code, const std::string& text);

    DWORD m_state = CS_INITIAL;
    NetAddress m_connectTo;
    NetAddress m_target;
    sockaddr_in m_connectToSockaddr{};
    sockaddr_in m_targetSockaddr{};
    bool m_targetResolved = false;
    ULONGLONG m_phaseStart = 0; // milliseconds of GetTickCount64 when the present timed phase began
    DWORD m_phaseLimitSeconds = 30;
    ThreadRef<ResolveHostName> m_resolver;
    HANDLE m_connectEvent = nullptr;
    CryptoPP::SocketSource m_source;
    CryptoPP::SocketSink m_sink;
    std::string m_failedStep;
    DWORD m_errorCode = 0;
    std::string m_errorText;

protected:
    // False after failing the attempt for an address that cannot be connected to.
    virtual bool CheckAddresses();
    // The first hop connected to and negotiated over, or null to connect to the target itself.
    virtual const NetAddress* FirstHop() const { return nullptr; }
    // With a first hop: whether a target given by name is resolved here rather than by the hop.
    virtual bool ResolvesTargetLocally() const { return false; }
    // One step of the negotiation over the first hop; ends in CS_CONNECTED or CS_FAILED when over.
    virtual void NegotiateStep() {}
    // The objects a negotiation step waits for.
    virtual void GetNegotiationWaitObjects(CryptoPP::WaitObjectContainer& container, CryptoPP::CallStack const& callStack);
    // Called as the attempt fails, to drop what a negotiation holds.
    virtual void OnFail() {}
    void EnterPhase(DWORD state);

private:
    void StartResolving(const NetAddress& name, DWORD state);
    // The resolver's first address as a socket address with the port, or false when it failed.
    bool TakeResolved(DWORD port, sockaddr_in& address);
    void DecideTarget();
    bool ConnectSocket();
    void CheckConnected();
    bool PhaseOver() const;
};
