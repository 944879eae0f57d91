/*
 * Loads the proxy settings from the registry and applies them to a connection. Loading passes the
 * value's bytes through a queue to Decode, which adds a port check to those of the record.
 * ApplyToConnection asks ShouldUseProxy first and touches the socket only when the answer is true.
 */
#include "clientcfg/ProxySettings.h"

#include "foundation/KvLibExceptions.h"
#include "foundation/TextConversion.h"
#include "ssh2/sshlib/ConnectingSocket.h"
#include "foundation/DuDarRandom.h"

#include <algorithm>

ProxySettings::ProxySettings(bool load, const std::string& keyPath) : m_key(keyPath)
{
    m_key.Create(KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr);
    if (load)
        LoadFromRegistry();
}

void ProxySettings::LoadFromRegistry()
{
    datavect<BYTE> bytes;
    // Set before the query fills the buffer, because the raw record carries the encrypted password
    // and should be wiped when freed.
    bytes.set_free_callback(WipeWithRandom);
    try {
        KvLib::RegKey::QueryBinaryValue(m_key.Handle(), kProxySettingsValueName, bytes, REG_BINARY);
    } catch (const KvLib::RegException& e) {
        if (e.ErrorCode() != ERROR_FILE_NOT_FOUND)
            throw;
        // The cast limits the assignment to the record part, so m_key is untouched while fields
        // from an earlier load return to their defaults.
        static_cast<ProxySettingsRecord&>(*this) = ProxySettingsRecord();
        return;
    }
    CryptoPP::ByteQueue record;
    record.Put(bytes.begin(), bytes.size());
    Decode(record);
}

void ProxySettings::Decode(CryptoPP::BufferedTransformation& record)
{
    // The qualified call runs the base decode; an unqualified one would recurse. The port is
    // checked even with the proxy off, and only after the fields are overwritten, so a throw
    // leaves the decoded values in place.
    ProxySettingsRecord::Decode(record);
    if (proxyPort == 0 || proxyPort > 65535)
        throw CryptoPP::InvalidDataFormat("invalid proxy port");
}

bool ProxySettings::ShouldUseProxy(const NetAddress& destination) const
{
    if (!useProxy)
        return false;
    if (destination.m_type == NetAddress::IP4) {
        const DWORD address = destination.GetIP4();
        return std::none_of(bypassList.begin(), bypassList.end(), [&](const ProxyBypassEntryPtr& entry) {
            // Kind must be tested before the cast, which is valid only for an entry of that class.
            return entry->Kind() == BypassIp4 && static_cast<const ProxyBypassIp4&>(*entry).Matches(address);
        });
    }
    if (destination.m_type == NetAddress::DNSNAME) {
        const std::string name = destination.DnsNameText();
        return std::none_of(bypassList.begin(), bypassList.end(), [&](const ProxyBypassEntryPtr& entry) {
            return entry->Kind() == BypassDnsName && static_cast<const ProxyBypassDnsName&>(*entry).Matches(name);
        });
    }
    return false;
}

bool ProxySettings::ApplyToConnection(const NetAddress& destination, ConnectingSocket& socket, ProxyUseInfo& info)
{
    if (!ShouldUseProxy(destination)) {
        info.useProxy = false;
        return false;
    }
    info.useProxy = true;
    info.proxyType = proxyType;
    info.proxyServer = proxyServer;
    info.proxyPort = proxyPort;

    cpstring server(GetACP());
    Utf8ToCodePage(proxyServer, server);
    socket.m_proxyType = proxyType;
    socket.m_proxyAddress.SetHost(server.c_str(), proxyPort);
    socket.m_proxyUser.assign(proxyUsername);
    // SOCKS4 has a user name but no password field. Where no password applies, the null pointer
    // also replaces one left by an earlier call on the same socket.
    const bool withPassword =
        !proxyUsername.empty() && proxyType != ProxyTypeSocks4 && !proxyPassword.encrypted.empty();
    socket.m_proxyPassword = withPassword ? &proxyPassword : nullptr;
    socket.m_resolveLocally = resolveLocally;
    return true;
}
