// gethostbyname, getaddrinfo and freeaddrinfo over the system resolver (IPv4 only).
#include "winsock/net_posix.h"
#include "winsock/socket_table.h"
#include "kernel/fail.h"

#include <ws2tcpip.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace platform {
namespace {

// Answers name lookups in Winsock's structures, using posix::LookupIp4 for names that need the
// resolver. gethostbyname keeps its result in per-thread storage that the next successful call on
// that thread overwrites, while getaddrinfo builds a linked list of heap blocks that the caller
// gives back through freeaddrinfo. Both check SocketsStarted first and turn lookup failures into
// Winsock codes with this one mapping, where Found gives 0.
DWORD WsaLookupError(posix::LookupResult result)
{
    switch (result) {
    case posix::LookupResult::Found:
        break;
    case posix::LookupResult::NoSuchName:
        return WSAHOST_NOT_FOUND;
    case posix::LookupResult::TryAgain:
        return WSATRY_AGAIN;
    case posix::LookupResult::NoAddress:
        return WSANO_DATA;
    case posix::LookupResult::OutOfMemory:
        return WSAENOBUFS;
    case posix::LookupResult::Failed:
        return WSANO_RECOVERY;
    }
    return 0;
}

// The storage behind one thread's hostent.
struct HostEntry {
    std::string name;
    std::vector<ULONG> addresses;
    std::vector<char*> addressList;
    char* noAliases[1] = {nullptr};
    hostent entry{};
};

// Call this after name and addresses have their final contents: the entry points into both, and a
// later change to either could leave it dangling.
hostent* Fill(HostEntry& host)
{
    host.addressList.clear();
    for (ULONG& address : host.addresses)
        host.addressList.push_back(reinterpret_cast<char*>(&address));
    // The null pointer marks the end of h_addr_list, which carries no count.
    host.addressList.push_back(nullptr);
    host.entry.h_name = host.name.data();
    host.entry.h_aliases = host.noAliases;
    host.entry.h_addrtype = AF_INET;
    host.entry.h_length = sizeof(ULONG);
    host.entry.h_addr_list = host.addressList.data();
    return &host.entry;
}

// One result of getaddrinfo: the entry and its address in one block, freed by freeaddrinfo.
struct AddressBlock {
    // This must stay the first member, because freeaddrinfo casts the addrinfo pointer back to the
    // whole block.
    addrinfo info;
    sockaddr_in address;
};

// A missing or empty service gives port 0. Only decimal numbers are taken: "80" yields 80 in
// network order, while "http" stops at its first letter and fails.
bool ParsePort(const char* service, u_short& port)
{
    if (!service || !*service) {
        port = 0;
        return true;
    }
    char* end = nullptr;
    unsigned long value = std::strtoul(service, &end, 10);
    if (*end != '\0' || value > 65535)
        return false;
    port = htons(static_cast<u_short>(value));
    return true;
}

} // namespace
} // namespace platform

using namespace platform;

hostent* WSAAPI gethostbyname(const char* name)
{
    if (!SocketsStarted())
        return Fail(WSANOTINITIALISED, static_cast<hostent*>(nullptr));
    if (!name)
        return Fail(WSAEFAULT, static_cast<hostent*>(nullptr));
    thread_local HostEntry host;
    std::vector<std::uint32_t> addresses;
    std::string canonical;
    auto result = posix::LookupIp4(*name ? name : "localhost", addresses, canonical);
    if (result != posix::LookupResult::Found)
        return Fail(WsaLookupError(result), static_cast<hostent*>(nullptr));
    // The thread's entry is changed only after a successful lookup, so a failed call leaves the
    // previous result intact.
    host.name = canonical;
    host.addresses.assign(addresses.begin(), addresses.end());
    return Fill(host);
}

int WSAAPI getaddrinfo(const char* pNodeName, const char* pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult)
{
    // getaddrinfo returns the error code itself, not SOCKET_ERROR, so the code is passed both as
    // the error and as the result.
    auto fail = [](DWORD code) { return static_cast<int>(Fail(code, code)); };
    if (!SocketsStarted())
        return fail(WSANOTINITIALISED);
    if (!ppResult || (!pNodeName && !pServiceName))
        return fail(!ppResult ? WSAEINVAL : WSAHOST_NOT_FOUND);
    *ppResult = nullptr;
    if (pHints && pHints->ai_family != AF_UNSPEC && pHints->ai_family != AF_INET)
        return fail(WSAEAFNOSUPPORT);
    u_short port = 0;
    if (!ParsePort(pServiceName, port))
        return fail(WSATYPE_NOT_FOUND);
    std::vector<std::uint32_t> addresses;
    std::string canonical;
    // Without a node name, AI_PASSIVE selects the wildcard address for binding; otherwise the
    // loopback is used, 0x7F000001 becoming the bytes 127, 0, 0, 1. A numeric name skips the
    // resolver, and AI_NUMERICHOST fails before reaching it.
    if (!pNodeName)
        addresses.push_back(htonl(pHints && (pHints->ai_flags & AI_PASSIVE) ? INADDR_ANY : INADDR_LOOPBACK));
    else if (std::uint32_t numeric = 0; posix::ParseIp4(pNodeName, numeric))
        addresses.push_back(numeric);
    else if (pHints && (pHints->ai_flags & AI_NUMERICHOST))
        return fail(WSAHOST_NOT_FOUND);
    else if (auto result = posix::LookupIp4(pNodeName, addresses, canonical); result != posix::LookupResult::Found)
        return fail(WsaLookupError(result));
    // Points at the slot for the next block: first the caller's result, then the previous entry's
    // ai_next. This keeps the address order without a special case for the head.
    ADDRINFOA** link = ppResult;
    for (std::uint32_t address : addresses) {
        auto* block = new (std::nothrow) AddressBlock{};
        if (!block) {
            // Blocks start zeroed, so the partial list already ends in null and can be freed as it
            // is.
            freeaddrinfo(*ppResult);
            *ppResult = nullptr;
            return fail(WSA_NOT_ENOUGH_MEMORY);
        }
        block->address.sin_family = AF_INET;
        block->address.sin_port = port;
        block->address.sin_addr.s_addr = address;
        block->info.ai_family = AF_INET;
        // A missing or zero hint means a TCP stream.
        block->info.ai_socktype = pHints && pHints->ai_socktype ? pHints->ai_socktype : SOCK_STREAM;
        block->info.ai_protocol = pHints && pHints->ai_protocol ? pHints->ai_protocol : IPPROTO_TCP;
        block->info.ai_addrlen = sizeof block->address;
        block->info.ai_addr = reinterpret_cast<sockaddr*>(&block->address);
        *link = &block->info;
        link = &block->info.ai_next;
    }
    return 0;
}

void WSAAPI freeaddrinfo(PADDRINFOA pAddrInfo)
{
    while (pAddrInfo) {
        // Read before the delete, since the link lies inside the block being freed.
        PADDRINFOA next = pAddrInfo->ai_next;
        delete reinterpret_cast<AddressBlock*>(pAddrInfo);
        pAddrInfo = next;
    }
}
