// The proxy side of the connecting socket: the address checks, the first hop and the wait objects of
// the negotiation, which is in ProxyNegotiation.cpp.
#include "ssh2/sshlib/ConnectingSocket.h"

bool ConnectingSocket::CheckAddresses()
{
    if (!PlainConnectingSocket::CheckAddresses())
        return false;
    if (m_proxyAddress.m_type != NetAddress::NONE && m_proxyAddress.m_type != NetAddress::IP4 &&
        m_proxyAddress.m_type != NetAddress::DNSNAME) {
        Fail("StartConnect()", static_cast<DWORD>(E_INVALIDARG),
             "StartConnect() - proxy address type must be IP4, DNSNAME, or NONE");
        return false;
    }
    return true;
}

const NetAddress* ConnectingSocket::FirstHop() const
{
    // Null means that there is no proxy to connect to first.
    return m_proxyAddress.m_type != NetAddress::NONE ? &m_proxyAddress : nullptr;
}

void ConnectingSocket::GetNegotiationWaitObjects(CryptoPP::WaitObjectContainer& container,
                                                 CryptoPP::CallStack const& callStack)
{
    using CryptoPP::CallStack;
    // The wait must match what the negotiation is blocked on. When it is neither sending nor
    // receiving it can act at once, so the container is told not to wait.
    if (m_proxyState == PS_SENDOUTPUT)
        m_sink.GetWaitObjects(container, CallStack("ConnectingSocket::GetWaitObjects() - proxy send", &callStack));
    else if (m_proxyState == PS_WAITINPUT)
        m_source.GetWaitObjects(container, CallStack("ConnectingSocket::GetWaitObjects() - proxy receive", &callStack));
    else
        container.SetNoWait(CallStack("ConnectingSocket::GetWaitObjects() - other", &callStack));
}

bool ConnectingSocket::SendOutput()
{
    // The flag keeps repeated calls from queueing the same bytes twice. If the sink does not take
    // everything, it stays set and the next call offers the buffer again.
    if (m_putPending) {
        if (m_sink.Put2(m_output.data(), m_output.size(), 0, false) != 0)
            return false;
        m_putPending = false;
    }
    // Repeats as long as the socket accepts bytes without blocking.
    while (m_sink.TimedFlush(0, 0) > 0) {
    }
    if (m_sink.GetCurrentBufferSize() != 0)
        return false;
    // Rearmed for the next request, and the buffer is wiped because it can hold the proxy
    // password.
    m_putPending = true;
    m_output.Wipe();
    return true;
}
