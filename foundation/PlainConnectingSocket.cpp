// The plain connecting socket's states up to the TCP connection; a derived class's negotiation over a
// first hop runs in CS_NEGOTIATING.
#include "foundation/PlainConnectingSocket.h"

#include "foundation/Exceptions.h"

#include <algorithm>

namespace {

const char* PhaseText(DWORD state)
{
    switch (state) {
    case PlainConnectingSocket::CS_RESOLVING_CONNECTTO:
        return "resolving connect-to address";
    case PlainConnectingSocket::CS_RESOLVING_TARGET:
        return "resolving target address (proxy address already resolved)";
    case PlainConnectingSocket::CS_CONNECTING:
        return "establishing TCP/IP connection";
    case PlainConnectingSocket::CS_NEGOTIATING:
        return "negotiating with proxy server";
    default:
        return "in unrecognized state";
    }
}

bool IsFinal(DWORD state) { return state == PlainConnectingSocket::CS_CONNECTED || state == PlainConnectingSocket::CS_FAILED; }

} // namespace

// The sink has no socket until ConnectSocket lends it the one m_source created.
PlainConnectingSocket::PlainConnectingSocket() : m_sink(INVALID_SOCKET, 0, 16 * 1024) {}

PlainConnectingSocket::~PlainConnectingSocket()
{
    if (m_source.GetSocket() != INVALID_SOCKET) {
        // CloseSocket may throw, and an exception leaving a destructor would end the program.
        try {
            m_source.CloseSocket();
        } catch (...) {
        }
    }
    if (m_connectEvent)
        CloseHandle(m_connectEvent);
}

void PlainConnectingSocket::Fail(const std::string& step, DWORD code, const std::string& text)
{
    // Runs before the fields change, so an override still sees the state in which the attempt
    // failed.
    OnFail();
    m_state = CS_FAILED;
    m_failedStep = step;
    m_errorCode = code;
    m_errorText = !text.empty() ? text
                                : step + " failed: " + std::string(TException::NarrowMessage(SystemError(code)).Text());
}

bool PlainConnectingSocket::StartConnect()
{
    if (m_state != CS_INITIAL) {
        Fail("StartConnect()", static_cast<DWORD>(E_FAIL), "StartConnect() cannot be called more than once on the same object");
        return true;
    }
    if (!CheckAddresses())
        return true;
    // Manual reset, so testing the event with a zero time-out does not use up the signal;
    // CheckConnected resets it.
    m_connectEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_connectEvent) {
        Fail("CreateEvent()", GetLastError(), "");
        return true;
    }
    m_connectTo = FirstHop() ? *FirstHop() : m_target;
    if (m_connectTo.m_type == NetAddress::IP4) {
        m_connectToSockaddr = m_connectTo.ToSockaddr();
        m_state = CS_CONNECTTO_RESOLVED;
        // There is no name to look up, so this call goes on through DecideTarget and ConnectSocket
        // and may already end the attempt.
        return Advance();
    }
    StartResolving(m_connectTo, CS_RESOLVING_CONNECTTO);
    return false;
}

// Looks at the target only. StartConnect treats a first hop that is not IP4 as a name, so checking
// the hop's type falls to a derived class.
bool PlainConnectingSocket::CheckAddresses()
{
    if (m_target.m_type != NetAddress::IP4 && m_target.m_type != NetAddress::DNSNAME) {
        Fail("StartConnect()", static_cast<DWORD>(E_INVALIDARG), "StartConnect() - target address type must be IP4 or DNSNAME");
        return false;
    }
    return true;
}

void PlainConnectingSocket::StartResolving(const NetAddress& name, DWORD state)
{
    // For a target lookup this replaces the first hop's resolver, if one ran; its address has been
    // taken by then.
    m_resolver = ThreadRef<ResolveHostName>(new ResolveHostName);
    m_resolver->SetHost(name.DnsNameText());
    m_resolver->Start();
    EnterPhase(state);
}

// Restarts the clock, so the limit applies to each timed phase and not to the whole attempt: each
// lookup, the connect and the negotiation get 30 seconds of their own by default.
void PlainConnectingSocket::EnterPhase(DWORD state)
{
    m_state = state;
    m_phaseStart = GetTickCount64();
}

bool PlainConnectingSocket::TakeResolved(DWORD port, sockaddr_in& address)
{
    if (!m_resolver->Succeeded() || m_resolver->GetAddresses().empty())
        return false;
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    // Stored without htonl, so the resolver's addresses have to be in network byte order.
    address.sin_addr.s_addr = m_resolver->GetAddresses().front();
    return true;
}

// Without a first hop the target is the address connected to. With one, an IP4 target is converted
// at once, while a name is either looked up here or left with m_targetResolved false for the hop
// to resolve.
void PlainConnectingSocket::DecideTarget()
{
    if (!FirstHop()) {
        m_targetSockaddr = m_connectToSockaddr;
        m_targetResolved = true;
    } else if (m_target.m_type == NetAddress::IP4) {
        m_targetSockaddr = m_target.ToSockaddr();
        m_targetResolved = true;
    } else {
        m_targetResolved = false;
    }
    if (ResolvesTargetLocally() && !m_targetResolved)
        StartResolving(m_target, CS_RESOLVING_TARGET);
    else
        m_state = CS_READY_TO_CONNECT;
}

bool PlainConnectingSocket::ConnectSocket()
{
    try {
        m_source.Create(SOCK_STREAM);
        // Selecting the event also makes the socket non-blocking, so it has to come before
        // Connect, which would otherwise block the driver's thread.
        if (WSAEventSelect(m_source.GetSocket(), m_connectEvent, FD_CONNECT) != 0) {
            Fail("WSAEventSelect()", static_cast<DWORD>(WSAGetLastError()), "");
            return true;
        }
        m_sink.AttachSocket(m_source.GetSocket(), false);
        // False means the connect is under way and its outcome will come through m_connectEvent;
        // other errors are thrown as Socket::Err and caught below.
        if (!m_source.Connect(reinterpret_cast<const sockaddr*>(&m_connectToSockaddr), sizeof m_connectToSockaddr)) {
            EnterPhase(CS_CONNECTING);
            return false;
        }
    } catch (const CryptoPP::Socket::Err& e) {
        Fail(e.GetOperation(), static_cast<DWORD>(e.GetErrorCode()), "");
        return true;
    }
    if (!FirstHop()) {
        m_state = CS_CONNECTED;
        return true;
    }
    EnterPhase(CS_NEGOTIATING);
    return false;
}

void PlainConnectingSocket::CheckConnected()
{
    if (WaitForSingleObject(m_connectEvent, 0) != WAIT_OBJECT_0)
        return;
    ResetEvent(m_connectEvent);
    WSANETWORKEVENTS events{};
    if (WSAEnumNetworkEvents(m_source.GetSocket(), m_connectEvent, &events) != 0) {
        Fail("WSAEnumNetworkEvents()", static_cast<DWORD>(WSAGetLastError()), "");
        return;
    }
    if (!(events.lNetworkEvents & FD_CONNECT)) {
        Fail("Checking connect state", 0x8000FFFFu, "Connect event signaled but WSAEnumNetworkEvents() did not report it");
        return;
    }
    // FD_CONNECT reports a failed connect as well as a successful one; this code tells them apart,
    // for instance 10061 for a refused connection.
    if (int error = events.iErrorCode[FD_CONNECT_BIT]; error != 0) {
        Fail("Connect()", static_cast<DWORD>(error), "");
        return;
    }
    if (!FirstHop())
        m_state = CS_CONNECTED;
    else
        EnterPhase(CS_NEGOTIATING);
}

bool PlainConnectingSocket::PhaseOver() const { return GetTickCount64() - m_phaseStart > ULONGLONG{m_phaseLimitSeconds} * 1000; }

// The tests stand in state order and each sees the state the one before left, so one call can pass
// through several: an IP4 target goes from CS_CONNECTTO_RESOLVED to CS_CONNECTING, or even
// CS_CONNECTED, without returning. StartConnect has to come first, as it starts the first phase
// and its clock.
bool PlainConnectingSocket::Advance()
{
    if (IsFinal(m_state))
        return true;
    if (m_state == CS_RESOLVING_CONNECTTO && WaitForSingleObject(m_resolver->StoppedEvent(), 0) == WAIT_OBJECT_0) {
        if (!TakeResolved(m_connectTo.m_port, m_connectToSockaddr)) {
            Fail("Resolving connect-to address", m_resolver->GetErrorCode(),
                 "Error resolving connect-to address: " + m_resolver->GetErrorDesc());
            return true;
        }
        m_state = CS_CONNECTTO_RESOLVED;
    }
    if (m_state == CS_CONNECTTO_RESOLVED)
        DecideTarget();
    if (m_state == CS_RESOLVING_TARGET && WaitForSingleObject(m_resolver->StoppedEvent(), 0) == WAIT_OBJECT_0) {
        if (!TakeResolved(m_target.m_port, m_targetSockaddr)) {
            Fail("Resolving target address (proxy address already resolved)", m_resolver->GetErrorCode(),
                 "Error resolving target address (proxy address already resolved): " + m_resolver->GetErrorDesc());
            return true;
        }
        m_targetResolved = true;
        m_state = CS_READY_TO_CONNECT;
    }
    // True means the attempt is over, by success or failure; false leaves CS_CONNECTING or
    // CS_NEGOTIATING for the tests below.
    if (m_state == CS_READY_TO_CONNECT && ConnectSocket())
        return true;
    if (m_state == CS_CONNECTING)
        CheckConnected();
    if (m_state == CS_NEGOTIATING)
        NegotiateStep();
    if (IsFinal(m_state))
        return true;
    // Checked last, so a lookup or connect result that is ready is used even if its limit has
    // passed.
    if (PhaseOver()) {
        Fail("Timeout check", static_cast<DWORD>(E_FAIL), std::string("Connection attempt timed out while ") + PhaseText(m_state));
        return true;
    }
    return false;
}

unsigned int PlainConnectingSocket::GetMaxWaitObjectCount() const
{
    // The sockets need room once connected; the minimum of 1 covers the phases that wait on a
    // single event.
    return std::max(1u, m_source.GetMaxWaitObjectCount() + m_sink.GetMaxWaitObjectCount());
}

void PlainConnectingSocket::GetWaitObjects(CryptoPP::WaitObjectContainer& container, CryptoPP::CallStack const& callStack)
{
    using CryptoPP::CallStack;
    switch (m_state) {
    case CS_INITIAL:
    case CS_FAILED:
        return;
    case CS_RESOLVING_CONNECTTO:
        container.AddHandle(m_resolver->StoppedEvent(), CallStack("ConnectingSocket::GetWaitObjects() - resolving", &callStack));
        break;
    case CS_RESOLVING_TARGET:
        container.AddHandle(m_resolver->StoppedEvent(),
                            CallStack("ConnectingSocket::GetWaitObjects() - resolving target", &callStack));
        break;
    case CS_CONNECTING:
        container.AddHandle(m_connectEvent, CallStack("ConnectingSocket::GetWaitObjects() - connecting", &callStack));
        break;
    case CS_NEGOTIATING:
        GetNegotiationWaitObjects(container, callStack);
        break;
    case CS_CONNECTED:
        m_sink.GetWaitObjects(container, CallStack("ConnectingSocket::GetWaitObjects() - connection sink", &callStack));
        m_source.GetWaitObjects(container, CallStack("ConnectingSocket::GetWaitObjects() - connection source", &callStack));
        return;
    default:
        // CS_CONNECTTO_RESOLVED and CS_READY_TO_CONNECT have nothing to wait for, so the wait
        // returns at once and Advance can go on.
        container.SetNoWait(CallStack("ConnectingSocket::GetWaitObjects() - other", &callStack));
        return;
    }
    // No timer fires by itself: the wake-up lets Advance end a phase in which nothing happens.
    ULONGLONG limit = ULONGLONG{m_phaseLimitSeconds} * 1000 + 1;
    ULONGLONG elapsed = GetTickCount64() - m_phaseStart;
    // The extra millisecond in limit matches PhaseOver's strict comparison: 12000 ms into a 30
    // second phase the wait is 18001 ms, so Advance finds 30001 ms elapsed, where 30000 would not
    // yet be over. Past the limit the unsigned difference would wrap, hence the 0.
    container.ScheduleEvent(static_cast<double>(elapsed >= limit ? 0 : limit - elapsed),
                            CallStack("ConnectingSocket::GetWaitObjects() - phase limit", &callStack));
}

// By default the driver does not pause while negotiating, and NegotiateStep runs on each Advance.
// An override can add the handles its step waits for instead of polling.
void PlainConnectingSocket::GetNegotiationWaitObjects(CryptoPP::WaitObjectContainer& container,
                                                      CryptoPP::CallStack const& callStack)
{
    container.SetNoWait(CryptoPP::CallStack("ConnectingSocket::GetWaitObjects() - other", &callStack));
}
