/*
 * Drives a socket's connect step by step to its end and turns the outcome into console lines and a
 * result number. Connect sets the target, lets ApplyProxy lay the registry's proxy settings over
 * it, announces the attempt, then alternates between waiting and advancing until the socket
 * finishes or the abort event is set. The ProxyUse record carries the proxy's details from
 * ApplyProxy to the announcement. The On... methods build the texts and the Out... methods write
 * them, so a subclass can replace wording and output separately.
 */
#include "dravo/session/UiConnector.h"

#include "dravo/session/SessionText.h"
#include "foundation/TextConversion.h"
#include "ssh2/sshlib/ConnectingSocket.h"

#include <cryptopp_network/wait.h>

namespace ClientLib {

namespace {

const char16_t* ProxyTypeName(DWORD type)
{
    switch (type) {
    case 0:
        return u"SOCKSv4";
    case 1:
        return u"SOCKSv5";
    case 2:
        return u"HTTP";
    default:
        return u"none";
    }
}

} // namespace

// Connect dereferences m_proxyUse unchecked, so a caller that redirects it must leave it pointing
// at a live record.
UiConnector::UiConnector() : m_proxyUse(&m_proxyUseRecord) {}

void UiConnector::SetTarget(ConnectingSocket& socket)
{
    const cpstring host = ToCodePageString(GetHost(), GetACP());
    socket.m_target.SetHost(host.c_str(), GetPort());
}

int UiConnector::Connect(ConnectingSocket& socket)
{
    SetTarget(socket);
    ApplyProxy(socket, *m_proxyUse);
    OnConnecting(socket, *m_proxyUse);
    // True means the attempt has already ended, well or badly; the loop is then skipped and the
    // abort event is not looked at.
    bool finished = socket.StartConnect();
    while (!finished) {
        CryptoPP::WaitObjectContainer container;
        CryptoPP::CallStack root("UiConnector::Connect()", nullptr);
        if (m_abortEvent)
            container.AddHandle(m_abortEvent, CryptoPP::CallStack("UiConnector::Connect() - AbortEvent", &root));
        socket.GetWaitObjects(container, CryptoPP::CallStack("UiConnector::Connect() - ConnectingSocket", &root));
        container.Wait(INFINITE);
        // Looked at before Advance, so an abort wins when the socket is ready too. The event has
        // to stay signalled after the container's wait, as a manual-reset event does, or this
        // second look would miss it.
        if (m_abortEvent && WaitForSingleObject(m_abortEvent, 0) == WAIT_OBJECT_0) {
            OnConnectAborted(socket, *m_proxyUse);
            return 2;
        }
        finished = socket.Advance();
    }
    if (socket.m_state == ConnectingSocket::CS_FAILED) {
        OnConnectFailed(socket, *m_proxyUse);
        return 1;
    }
    OnConnected(socket, *m_proxyUse);
    return 0;
}

std::shared_ptr<ProxySettings> UiConnector::GetProxySettings()
{
    return std::make_shared<ProxySettings>(false);
}

void UiConnector::ApplyProxy(ConnectingSocket& socket, ProxyUse& use)
{
    // Cleared first, so that a failure while loading leaves the announcement without a proxy. The
    // exception ends in a warning and Connect carries on.
    use.used = false;
    try {
        SetTarget(socket);
        m_proxySettings = GetProxySettings();
        m_proxySettings->LoadFromRegistry();
        ProxyUseInfo info;
        m_proxySettings->ApplyToConnection(socket.m_target, socket, info);
        use.used = info.useProxy;
        use.type = info.proxyType;
        use.host = info.proxyServer;
        use.port = info.proxyPort;
    } catch (const std::exception& e) {
        OnProxyFailure(socket, e);
    }
}

void UiConnector::OnProxyFailure(ConnectingSocket&, const std::exception& e)
{
    widestring text(u"Loading proxy settings failed. Reason: ");
    text.append(MakeSentence(WideFromAnsi(e.what()), SentenceAll));
    OutProxyFailure(text);
}

void UiConnector::OnConnecting(ConnectingSocket&, ProxyUse& use)
{
    // With type 1 the line reads "Connecting to SSH2 server host:22 via gate:1080 SOCKSv5 proxy."
    widestring text(u"Connecting to SSH2 server ");
    text.append(ToWideString(GetHost())).append(u":").append(WideNumber(GetPort()));
    if (use.used)
        text.append(u" via ")
            .append(ToWideString(use.host))
            .append(u":")
            .append(WideNumber(use.port))
            .append(u" ")
            .append(ProxyTypeName(use.type))
            .append(u" proxy");
    text.append(u".");
    OutConnecting(text);
}

void UiConnector::OnConnected(ConnectingSocket&, ProxyUse&)
{
    OutConnected(u"Connected.");
}

void UiConnector::OnConnectAborted(ConnectingSocket&, ProxyUse&)
{
    OutConnectAborted(u"Connection aborted.");
}

void UiConnector::OnConnectFailed(ConnectingSocket& socket, ProxyUse&)
{
    widestring text(u"Connection failed.");
    const widestring reason = MakeSentence(WideFromAnsi(socket.m_errorText), SentenceAll);
    if (!reason.empty())
        text.append(u" ").append(reason);
    OutConnectFailed(text);
}

} // namespace ClientLib
