/*
 * Turns SSH message numbers and disconnect reason codes into their symbolic names by lookup in
 * constant tables. A message number is cut to one byte, then sought among the exact names, then
 * among the numbered ranges, while a reason code indexes its table directly. Both lookups end in
 * the same fallback text, so a caller gets a printable string for any input.
 */
#include "ssh2/sshlib/MessageNames.h"

#include <sstream>

namespace SSH {

namespace {

struct NamedNumber {
    unsigned int number;
    const char* name;
};

// Searched from the top and before the ranges, so the order of entries does not affect the result.
// Numbers whose meaning depends on the running method are left to kMessageRanges.
constexpr NamedNumber kMessageNames[] = {
    {1, "SSH_MSG_DISCONNECT"},
    {2, "SSH_MSG_IGNORE"},
    {3, "SSH_MSG_UNIMPLEMENTED"},
    {4, "SSH_MSG_DEBUG"},
    {5, "SSH_MSG_SERVICE_REQUEST"},
    {6, "SSH_MSG_SERVICE_ACCEPT"},
    {20, "SSH_MSG_KEXINIT"},
    {21, "SSH_MSG_NEWKEYS"},
    {50, "SSH_MSG_USERAUTH_REQUEST"},
    {51, "SSH_MSG_USERAUTH_FAILURE"},
    {52, "SSH_MSG_USERAUTH_SUCCESS"},
    {53, "SSH_MSG_USERAUTH_BANNER"},
    {80, "SSH_MSG_GLOBAL_REQUEST"},
    {81, "SSH_MSG_REQUEST_SUCCESS"},
    {82, "SSH_MSG_REQUEST_FAILURE"},
    {90, "SSH_MSG_CHANNEL_OPEN"},
    {91, "SSH_MSG_CHANNEL_OPEN_CONFIRMATION"},
    {92, "SSH_MSG_CHANNEL_OPEN_FAILURE"},
    {93, "SSH_MSG_CHANNEL_WINDOW_ADJUST"},
    {94, "SSH_MSG_CHANNEL_DATA"},
    {95, "SSH_MSG_CHANNEL_EXTENDED_DATA"},
    {96, "SSH_MSG_CHANNEL_EOF"},
    {97, "SSH_MSG_CHANNEL_CLOSE"},
    {98, "SSH_MSG_CHANNEL_REQUEST"},
    {99, "SSH_MSG_CHANNEL_SUCCESS"},
    {100, "SSH_MSG_CHANNEL_FAILURE"},
};

// Method-specific ranges, named by prefix and number.
struct NumberedRange {
    // Both bounds belong to the range.
    unsigned int first;
    unsigned int last;
    const char* prefix;
};

constexpr NumberedRange kMessageRanges[] = {
    {30, 49, "SSH_MSG_KEX_"},
    {60, 79, "SSH_MSG_USERAUTH_"},
};

// Position is the reason code minus one, so entries must stay in code order without gaps: code 11
// reads index 10, SSH_DISCONNECT_BY_APPLICATION.
constexpr const char* kDisconnectReasonNames[] = {
    "SSH_DISCONNECT_HOST_NOT_ALLOWED_TO_CONNECT",
    "SSH_DISCONNECT_PROTOCOL_ERROR",
    "SSH_DISCONNECT_KEY_EXCHANGE_FAILED",
    "SSH_DISCONNECT_RESERVED",
    "SSH_DISCONNECT_MAC_ERROR",
    "SSH_DISCONNECT_COMPRESSION_ERROR",
    "SSH_DISCONNECT_SERVICE_NOT_AVAILABLE",
    "SSH_DISCONNECT_PROTOCOL_VERSION_NOT_SUPPORTED",
    "SSH_DISCONNECT_HOST_KEY_NOT_VERIFIABLE",
    "SSH_DISCONNECT_CONNECTION_LOST",
    "SSH_DISCONNECT_BY_APPLICATION",
    "SSH_DISCONNECT_TOO_MANY_CONNECTIONS",
    "SSH_DISCONNECT_AUTH_CANCELLED_BY_USER",
    "SSH_DISCONNECT_NO_MORE_AUTH_METHODS_AVAILABLE",
    "SSH_DISCONNECT_ILLEGAL_USER_NAME",
};

template <typename Number>
std::string Unrecognized(Number number)
{
    std::ostringstream text;
    text << number << " (unrecognized)";
    return text.str();
}

} // namespace

std::string MessageName(unsigned int messageNumber)
{
    // 350 (0x15E) becomes 94 and gives SSH_MSG_CHANNEL_DATA; the fallback text also shows the
    // reduced number.
    const unsigned int number = messageNumber & 0xFF;
    for (const NamedNumber& entry : kMessageNames)
        if (entry.number == number)
            return entry.name;
    // 31 gives "SSH_MSG_KEX_31" and 60 gives "SSH_MSG_USERAUTH_60".
    for (const NumberedRange& range : kMessageRanges)
        if (number >= range.first && number <= range.last)
            return range.prefix + std::to_string(number);
    return Unrecognized(number);
}

std::string DisconnectReasonName(uint32_t reasonCode)
{
    // Code 0 has to be excluded before the subtraction, which would wrap around for an unsigned
    // value.
    if (reasonCode >= 1 && reasonCode <= std::size(kDisconnectReasonNames))
        return kDisconnectReasonNames[reasonCode - 1];
    return Unrecognized(reasonCode);
}

} // namespace SSH
