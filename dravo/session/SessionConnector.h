// dravo's connector: the proxy given on the command line (or none) instead of the registry's
// proxy settings when the command line decides.
#pragma once

#include "clientcfg/SessionSettingsGroups.h"
#include "dravo/session/UiConnector.h"

class SessionConnector : public ClientLib::UiConnector {
public:
    SessionConnector(const utf8string& host, DWORD port, const ProxyOverride& proxy, HANDLE abortEvent);

    void ApplyProxy(ConnectingSocket& socket, ClientLib::ProxyUse& use) override;

private:
    ProxyOverride m_proxy;
};
