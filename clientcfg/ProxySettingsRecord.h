// The per-user proxy settings and their registry record. Record layout (SSH wire primitives, no
// padding):
//
//   #   field            primitive   notes
//   1   format byte      byte        written 0; revision := max(field 1, field 2) on reading
//   2   revision         byte
//   3   use proxy        boolean
//   4   proxy server     string      UTF-8
//   5   proxy port       uint32
//   6   proxy type       byte        0 SOCKS4, 1 SOCKS5, 2 HTTP CONNECT
//   7   proxy user name  string      UTF-8
//   8   proxy password   string      ReversiblePassword stored form; empty: none
//   9   resolve locally  boolean
//   10  bypass count     uint32
//   11  bypass entries   count x (byte record type, string body); type 1 is read over
//   12  extra data       the rest    kept only when revision > 0, written back after field 11
//
// Decode failures raise CryptoPP::InvalidDataFormat; fields read before a failure keep what was
// read.
#pragma once

#include "clientcfg/ProxyBypass.h"
#include "clientcfg/ReversiblePassword.h"

#include <cryptopp/queue.h>

#include <vector>

enum ProxyTypeCode : DWORD { ProxyTypeSocks4 = 0, ProxyTypeSocks5 = 1, ProxyTypeHttp = 2 };

// 0 "SOCKSv4", 1 "SOCKSv5", 2 "HTTP", any other value "none".
ascstring ProxyTypeName(DWORD type);

class ProxySettingsRecord {
public:
    ProxySettingsRecord() = default;
    ProxySettingsRecord(ProxySettingsRecord&&) = default;
    ProxySettingsRecord& operator=(ProxySettingsRecord&&) = default;
    virtual ~ProxySettingsRecord() = default;

    virtual CryptoPP::ByteQueue Encode() const;
    virtual void Decode(CryptoPP::BufferedTransformation& record);

    BYTE revision = 0;
    bool useProxy = false;
    utf8string proxyServer;
    DWORD proxyPort = 1080;
    DWORD proxyType = ProxyTypeSocks4;
    utf8string proxyUsername;
    ReversiblePassword proxyPassword;
    bool resolveLocally = false;
    std::vector<ProxyBypassEntryPtr> bypassList;
    CryptoPP::ByteQueue extensionData;
};
