// The console driver of the TCP connection: sets the connecting socket's target and proxy, waits
// on it or the abort event, and reports each step on the console.
#pragma once

#include "clientcfg/ProxySettings.h"
#include "dravo/console/Console.h"
#include "foundation/TextClasses.h"

#include <memory>

class ConnectingSocket;

namespace ClientLib {

struct ProxyUse {
    bool used = false;
    DWORD type = 0; // 0 SOCKSv4, 1 SOCKSv5, 2 HTTP
    utf8string host;
    DWORD port = 0;
};

class UiConnector {
public:
    UiConnector();
    virtual ~UiConnector() = default;

    // 0 connected, 1 failed, 2 aborted.
    int Connect(ConnectingSocket& socket);

    virtual utf8string GetHost() const { return m_host; }
    virtual DWORD GetPort() const { return m_port; }
    virtual std::shared_ptr<ProxySettings> GetProxySettings();
    // The registry's proxy settings applied to the socket.
    virtual void ApplyProxy(ConnectingSocket& socket, ProxyUse& use);
    virtual void OutProxyFailure(const widestring& text) { m_console.WriteMessage(text, MessageWarning); }
    virtual void OnProxyFailure(ConnectingSocket& socket, const std::exception& e);
    virtual void OutConnecting(const widestring& text) { m_console.WriteMessage(text, MessageInfo); }
    virtual void OnConnecting(ConnectingSocket& socket, ProxyUse& use);
    virtual void OutConnected(const widestring& text) { m_console.WriteMessage(text, MessageInfo); }
    virtual void OnConnected(ConnectingSocket& socket, ProxyUse& use);
    virtual void OutConnectAborted(const widestring& text) { m_console.WriteMessage(text, MessageInfo); }
    virtual void OnConnectAborted(ConnectingSocket& socket, ProxyUse& use);
    virtual void OutConnectFailed(const widestring& text) { m_console.WriteMessage(text, MessageError); }
    virtual void OnConnectFailed(ConnectingSocket& socket, ProxyUse& use);

    HANDLE m_abortEvent = nullptr;
    ProxyUse m_proxyUseRecord;
    ProxyUse* m_proxyUse;
    utf8string m_host;
    DWORD m_port = 0;
    std::shared_ptr<ProxySettings> m_proxySettings;

protected:
    Console m_console;

private:
    void SetTarget(ConnectingSocket& socket);
};

} // namespace ClientLib
