// The proxy settings of the current user as the registry holds them (value "ProxySettings" of
// kProxySettingsKeyPath), and the two decisions a connection takes from them: whether a
// destination goes through the proxy, and what the connecting socket is told.
#pragma once

#include "clientcfg/ProxySettingsRecord.h"

#include "foundation/KvLibRegKey.h"

class ConnectingSocket;
class NetAddress;

inline constexpr char kProxySettingsKeyPath[] = "HKEY_CURRENT_USER\\SOFTWARE\\Halvane\\Proxy";
inline constexpr char kProxySettingsValueName[] = "ProxySettings";

// What the connection report shows of the proxy in use.
struct ProxyUseInfo {
    bool useProxy = false;
    DWORD proxyType = ProxyTypeSocks4;
    utf8string proxyServer;
    DWORD proxyPort = 0;
};

class ProxySettings : public ProxySettingsRecord {
public:
    // Creates or opens the key (KvLib::RegException on failure) and, with load set, reads it.
    explicit ProxySettings(bool load, const std::string& keyPath = kProxySettingsKeyPath);

    // Reads and decodes the value; a missing value or key leaves a new record's defaults (no
    // proxy). Other registry failures raise KvLib::RegException, decode failures
    // CryptoPP::InvalidDataFormat.
    void LoadFromRegistry();
    // The record decode, then "invalid proxy port" unless 0 < proxyPort < 65536.
    void Decode(CryptoPP::BufferedTransformation& record) override;

    // False when the proxy is off, for a destination the bypass list names, and for destinations
    // that are neither an IPv4 address nor a DNS name.
    bool ShouldUseProxy(const NetAddress& destination) const;
    // When the destination goes through the proxy: fills info and the socket's proxy fields and
    // returns true (the socket keeps a pointer to proxyPassword, which must outlive the attempt).
    // Otherwise sets only info.useProxy to false and returns false.
    bool ApplyToConnection(const NetAddress& destination, ConnectingSocket& socket, ProxyUseInfo& info);

private:
    KvLib::RegKey m_key;
};
