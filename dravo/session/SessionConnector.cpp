/*
 * Fills in the proxy part of a connecting socket, either from the command line or through the base
 * class. The same values go into the ProxyUse record, so that it matches what the socket was
 * given.
 */
#include "dravo/session/SessionConnector.h"

#include "foundation/TextConversion.h"
#include "ssh2/sshlib/ConnectingSocket.h"

SessionConnector::SessionConnector(const utf8string& host, DWORD port, const ProxyOverride& proxy, HANDLE abortEvent)
    : m_proxy(proxy)
{
    m_host = host;
    m_port = port;
    m_abortEvent = abortEvent;
}

void SessionConnector::ApplyProxy(ConnectingSocket& socket, ClientLib::ProxyUse& use)
{
    if (!m_proxy.commandLineProxy) {
        UiConnector::ApplyProxy(socket, use);
        return;
    }
    use.used = m_proxy.useProxy;
    if (!m_proxy.useProxy)
        return;
    use.type = m_proxy.proxyType;
    use.host = m_proxy.proxyServer;
    use.port = m_proxy.proxyPort;
    socket.m_proxyType = m_proxy.proxyType;
    const cpstring server = ToCodePageString(m_proxy.proxyServer, GetACP());
    socket.m_proxyAddress.SetHost(server.c_str(), m_proxy.proxyPort);
    socket.m_proxyUser.assign(m_proxy.proxyUsername.begin(), m_proxy.proxyUsername.end());
    // Points into m_proxy, so this connector must outlive the socket's use of the password.
    // Without a user name, or with an empty password, the socket gets none.
    socket.m_proxyPassword =
        !m_proxy.proxyUsername.empty() && !m_proxy.proxyPassword.IsEmpty() ? &m_proxy.proxyPassword : nullptr;
    socket.m_resolveLocally = m_proxy.resolveLocally;
}
