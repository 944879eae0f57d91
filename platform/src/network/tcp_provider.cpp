/*
 * Picks the catalogue entry for a TCP socket. ChooseTcpProvider filters the entries with IsTcp,
 * matches the rest by provider GUID through FindKnown and stops at the first known provider. The
 * index it returns counts the skipped entries too, so it fits the caller's full array.
 */
#include "network/tcp_provider.h"

#include <cstring>

namespace CryptoPP {
namespace {

struct KnownProvider {
    GUID id;
    bool takenAtOnce; // else only behind another provider's entry
};

const KnownProvider kKnownProviders[] = {
    {{0xE70F1AA0, 0xAB8B, 0x11CF, {0x8C, 0xA3, 0x00, 0x80, 0x5F, 0x48, 0xA1, 0x92}}, true},
    {{0xFF017DE0, 0xCAE9, 0x11CF, {0x8A, 0x99, 0x00, 0xAA, 0x00, 0x62, 0xC6, 0x09}}, true},
    {{0xADACE6A1, 0x3BB1, 0x11D0, {0xA7, 0xCA, 0x00, 0xA0, 0x24, 0x8E, 0x63, 0x1B}}, true},
    {{0x8862F9CC, 0x4108, 0x4B71, {0x8D, 0x05, 0xF5, 0x8C, 0xA4, 0x4D, 0x66, 0xB0}}, false},
    {{0xA6274706, 0x7D07, 0x4D2C, {0x9A, 0x52, 0x4B, 0x93, 0xAB, 0xA3, 0xB0, 0xB8}}, false},
};

const KnownProvider* FindKnown(const GUID& id)
{
    for (const KnownProvider& known : kKnownProviders)
        if (std::memcmp(&known.id, &id, sizeof id) == 0)
            return &known;
    return nullptr;
}

bool IsTcp(const WSAPROTOCOL_INFOA& entry)
{
    return entry.iAddressFamily == AF_INET && entry.iSocketType == SOCK_STREAM && entry.iProtocol == IPPROTO_TCP;
}

} // namespace

TcpSocketChoice ChooseTcpProvider(const WSAPROTOCOL_INFOA* entries, std::size_t count)
{
    bool otherSeen = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsTcp(entries[i]))
            continue;
        const KnownProvider* known = FindKnown(entries[i].ProviderId);
        if (!known) {
            otherSeen = true;
            continue;
        }
        // With an unknown provider at 0 and one with takenAtOnce false at 1, entry 1 is chosen;
        // without the unknown one ahead, socket() is asked for TCP.
        if (known->takenAtOnce || otherSeen)
            return {static_cast<int>(i), 0};
        return {-1, IPPROTO_TCP};
    }
    return {-1, 0};
}

} // namespace CryptoPP
