// The bypass list of the proxy settings: destinations that are connected directly although a
// proxy is in use. Two kinds of entry: an IPv4 network (address and prefix length) and a DNS
// name, optionally led by the wildcard "*.". Each entry is stored in the registry record as a
// record type byte and a body string.
#pragma once

#include "foundation/TextClasses.h"

#include <cryptopp/queue.h>

#include <cstdint>
#include <memory>
#include <string>

// The DNS-name check of the settings: flag 1 permits a leading "*", flag 2 characters above
// U+007F (the bytes read as UTF-8), flag 4 accepts an incomplete name. At most 253 bytes.
bool IsValidDnsName(std::uint32_t flags, const char* bytes, size_t length);

enum ProxyBypassKind : BYTE { BypassIp4 = 0, BypassUnsupported = 1, BypassDnsName = 2 };

class ProxyBypassEntry {
public:
    virtual ~ProxyBypassEntry() = default;
    virtual BYTE Kind() const = 0;
    // The entry's body as it is stored in the record.
    virtual CryptoPP::ByteQueue Encode() const = 0;
    virtual ascstring ToText() const = 0;
};

using ProxyBypassEntryPtr = std::unique_ptr<ProxyBypassEntry>;

class ProxyBypassIp4 : public ProxyBypassEntry {
public:
    ProxyBypassIp4(DWORD addressValue, BYTE prefix) : address(addressValue), prefixLength(prefix) {}
    // Body: uint32 address, byte prefix length, nothing after; CryptoPP::InvalidDataFormat
    // "premature end of data" or "unexpected data" otherwise.
    static ProxyBypassEntryPtr Decode(CryptoPP::BufferedTransformation& body);

    BYTE Kind() const override { return BypassIp4; }
    CryptoPP::ByteQueue Encode() const override;
    // The masked dotted address, then "/" and the prefix length unless it is 32.
    ascstring ToText() const override;
    // The address (host byte order, first octet most significant) lies in the network.
    bool Matches(DWORD destination) const;

    DWORD address;     // first octet in the most significant byte
    BYTE prefixLength; // 0 matches every address; above 32 counts modulo 32
};

class ProxyBypassDnsName : public ProxyBypassEntry {
public:
    explicit ProxyBypassDnsName(ascstring text) : pattern(std::move(text)) {}
    // Body: the pattern; CryptoPP::InvalidDataFormat "invalid dns name" when it is not a DNS name
    // with an optional leading "*".
    static ProxyBypassEntryPtr Decode(const std::string& body);

    BYTE Kind() const override { return BypassDnsName; }
    CryptoPP::ByteQueue Encode() const override;
    ascstring ToText() const override { return pattern; }
    // "*" matches every valid name; "*.S" matches S and every name ending in ".S"; any other
    // pattern matches itself. ASCII letters compare without case; an invalid name matches nothing.
    bool Matches(const std::string& name) const;

    ascstring pattern;
};
