/*
 * Stores, prints and matches the destinations that go around the proxy. Each Decode turns a record
 * body into an entry or raises InvalidDataFormat, and Encode writes the body back. IPv4 entries
 * match by comparing addresses under a mask; name entries validate the destination, lower its
 * ASCII letters and compare text.
 */
#include "clientcfg/ProxyBypass.h"

#include "clientcfg/ProfileSettings.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Wire.h"
#include "foundation/DnsNameChecker.h"

#include <cryptopp/cryptlib.h>

namespace {

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

DWORD PrefixMask(BYTE prefixLength)
{
    // Needs its own case: (32 - 0) % 32 is 0, so the shift below would give a full mask instead of
    // an empty one. A length of 24 shifts by 8 and gives 0xFFFFFF00.
    if (prefixLength == 0)
        return 0;
    return static_cast<DWORD>(0xFFFFFFFFull << ((32 - prefixLength) % 32));
}

} // namespace

bool IsValidDnsName(std::uint32_t flags, const char* bytes, size_t length)
{
    if (length > kDnsNameMaxUnits)
        return false;
    return ValidateDnsNameUtf8(flags, reinterpret_cast<const unsigned char*>(bytes), static_cast<std::uint32_t>(length));
}

ProxyBypassEntryPtr ProxyBypassIp4::Decode(CryptoPP::BufferedTransformation& body)
{
    uint32_t address;
    CryptoPP::byte prefixLength;
    // The wire readers report short input as CauseToDisconnect; it is translated so that callers
    // meet one exception type for a malformed body.
    try {
        SSH::ReadUint32(body, address);
        SSH::ReadByte(body, prefixLength);
    } catch (const SSH::CauseToDisconnect&) {
        throw CryptoPP::InvalidDataFormat("premature end of data");
    }
    if (body.AnyRetrievable())
        throw CryptoPP::InvalidDataFormat("unexpected data");
    return std::make_unique<ProxyBypassIp4>(address, prefixLength);
}

CryptoPP::ByteQueue ProxyBypassIp4::Encode() const
{
    CryptoPP::ByteQueue body;
    SSH::WriteUint32(body, address);
    SSH::WriteByte(body, prefixLength);
    return body;
}

ascstring ProxyBypassIp4::ToText() const
{
    ascstring text;
    Ip4AddressToText(address & PrefixMask(prefixLength), text);
    if (prefixLength != 32)
        text += "/" + std::to_string(prefixLength);
    return text;
}

bool ProxyBypassIp4::Matches(DWORD destination) const
{
    const DWORD mask = PrefixMask(prefixLength);
    return (destination & mask) == (address & mask);
}

ProxyBypassEntryPtr ProxyBypassDnsName::Decode(const std::string& body)
{
    if (!IsValidDnsName(DnsAllowWildcard, body.data(), body.size()))
        throw CryptoPP::InvalidDataFormat("invalid dns name");
    return std::make_unique<ProxyBypassDnsName>(ascstring(body.data(), static_cast<DWORD>(body.size())));
}

CryptoPP::ByteQueue ProxyBypassDnsName::Encode() const
{
    CryptoPP::ByteQueue body;
    SSH::WriteRaw(body, reinterpret_cast<const CryptoPP::byte*>(pattern.data()), pattern.size());
    return body;
}

bool ProxyBypassDnsName::Matches(const std::string& name) const
{
    // Flags of 0 permit no wildcard in the destination, and the check precedes the "*" case so
    // that an invalid name fails even there.
    if (!IsValidDnsName(0, name.data(), name.size()))
        return false;
    if (pattern == "*")
        return true;
    std::string p = AsciiLower(pattern);
    const std::string m = AsciiLower(name);
    const bool wildcard = !p.empty() && p[0] == '*';
    // "*.example.com" leaves "example.com", so the bare name matches in the equality test below.
    if (wildcard)
        p.erase(0, std::min<size_t>(2, p.size()));
    if (p == m)
        return true;
    // The dot put before p holds the match to whole labels: "a.example.com" matches,
    // "badexample.com" does not. The length test comes first so that the subtraction cannot wrap.
    return wildcard && m.size() > p.size() + 1 && m.compare(m.size() - p.size() - 1, std::string::npos, "." + p) == 0;
}
