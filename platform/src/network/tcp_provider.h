// Where the crypto library's socket, in this system's form, makes a TCP socket: on a base provider of
// the protocol catalogue, so that no layered provider sits between the session and the network.
#pragma once

#include <winsock2.h>

#include <cstddef>

namespace CryptoPP {

struct TcpSocketChoice {
    // The catalogue entry to make the socket on with WSASocketA, or -1 for socket().
    int entry;
    // With socket(): the protocol to ask for (IPPROTO_TCP, or 0 when no known provider was listed).
    int protocol;
};

// Walks the IPv4 TCP stream entries in catalogue order: the first of the base providers is taken at
// once; one of the two providers that sit on another is taken only behind an entry of some other
// provider, and makes socket() ask for TCP when it is the first; other providers are passed over.
TcpSocketChoice ChooseTcpProvider(const WSAPROTOCOL_INFOA* entries, std::size_t count);

} // namespace CryptoPP
