// The checks of a decoded profile record, in the order they run; the first failure ends them.
#include "clientcfg/CorrindelProfile.h"

#include "foundation/TextConversion.h"

#include <cryptopp_network/socket.h>

#include <set>
#include <utility>

namespace {

bool IsPort(DWORD port) { return port >= 1 && port <= 65535; }

// Takes a port as text: "443" passes, while "0" and "70000" convert but fall outside the range.
bool IsPortText(const std::string& text) { return IsPort(PortTextToNumber(text)); }

// The failure texts of one forwarding direction, so that ForwardingFailure can serve both lists.
// They point to string literals, which can be returned without anyone owning them.
struct ListTexts {
    const char* listenPort;
    const char* destinationPort;
    const char* duplicate;
};

const ListTexts kC2sTexts = {
    "invalid C2S Port Forwarding listen port", "invalid C2S Port Forwarding destination port",
    "there are two C2S Port Forwarding entries attached to the same listening inteface and port"};
const ListTexts kS2cTexts = {
    "invalid S2C Port Forwarding listen port", "invalid S2C Port Forwarding destination port",
    "there are two S2C Port Forwarding entries attached to the same listening inteface and port"};

// An entry fails when its (interface, port) is taken, or an earlier entry listens on every
// interface (0.0.0.0) at that port.
const char* ForwardingFailure(const std::vector<PortForwardingEntry>& list, const ListTexts& texts)
{
    std::set<std::pair<DWORD, DWORD>> taken;
    for (const PortForwardingEntry& entry : list) {
        const DWORD port = PortTextToNumber(entry.listenPort);
        if (!IsPort(port))
            return texts.listenPort;
        if (!IsPortText(entry.destinationPort))
            return texts.destinationPort;
        const DWORD address = entry.listenInterface.address;
        if (taken.count({address, port}) != 0 || taken.count({0, port}) != 0)
            return texts.duplicate;
        taken.insert({address, port});
    }
    return nullptr;
}

} // namespace

DWORD PortTextToNumber(const std::string& text)
{
    // Only a decimal without leading zeros is converted here; "080" goes to the service lookup
    // below. The limit of ten digits keeps std::stoull from overflowing, yet ten digits can still
    // exceed 32 bits: "4294967296" is converted, found too large and sent to the lookup as well.
    const bool decimal = !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string::npos &&
                         (text[0] != '0' || text.size() == 1);
    if (decimal) {
        const unsigned long long value = std::stoull(text);
        if (value <= 0xFFFFFFFFull)
            return static_cast<DWORD>(value);
    }
    return CryptoPP::Socket::PortNameToNumber(text.c_str(), "tcp");
}

// Gives null for a record that passes, otherwise a string literal that the caller must not free.
const char* FirstValidationFailure(const ProfileSettings& r)
{
    if (!IsPort(r.port))
        return "invalid server port";
    if (r.initialMethod > ProfileMethodGssApiWithMic)
        return "invalid initial authentication method";
    if (r.autoReconnect > 2)
        return "invalid auto reconnection";
    if (r.reconnectTimeout > 9999)
        return "invalid reconnection timeout";
    if (!IsPort(r.remoteDesktopPort))
        return "invalid Remote Desktop server port";
    if (const char* failure = ForwardingFailure(r.c2sForwardings, kC2sTexts))
        return failure;
    if (const char* failure = ForwardingFailure(r.s2cForwardings, kS2cTexts))
        return failure;
    if (!IsPortText(r.socksForwarding.listenPort))
        return "invalid SOCKS Forwarding listen port";
    if (!IsPortText(r.ftpBridge.listenPort))
        return "invalid FTP Bridge listen port";
    if (r.hostKeyPreference > 3)
        return "invalid host key algorithm";
    if (r.localSide.transferMode > 5)
        return "invalid local transfer mode";
    if (r.remoteSide.transferMode > 5)
        return "invalid remote transfer mode";
    return nullptr;
}

// Reports a failed check in one of two ways: as an Err carrying the text when throwAlways or the
// object's throwOnError is set, otherwise as a plain false that drops the text. A caller that may
// get the second form must test the result.
bool CorrindelProfile::Validate(const ProfileSettings& record, bool throwAlways) const
{
    const char* failure = FirstValidationFailure(record);
    if (failure == nullptr)
        return true;
    if (throwAlways || throwOnError)
        throw Err(ToWideString(cpstring(failure, cpstring::UpToZero, GetACP())));
    return false;
}
