// Socket::Create in this system's form: a TCP socket comes from a base provider of the protocol
// catalogue (network/tcp_provider.h), read for each socket.
#include "cryptopp_network/socket.h"

#include "network/tcp_provider.h"

#include <crypto++/secblock.h>

namespace CryptoPP {
namespace {

// The catalogue, in a block zeroed when it is freed.
SecBlock<WSAPROTOCOL_INFOA> ReadCatalogue(int& count)
{
    DWORD length = 0;
    if (WSAEnumProtocolsA(nullptr, nullptr, &length) == SOCKET_ERROR && WSAGetLastError() != WSAENOBUFS)
        throw Socket::Err(INVALID_SOCKET, "WSAEnumProtocols - first call", WSAGetLastError());
    SecBlock<WSAPROTOCOL_INFOA> catalogue(length / sizeof(WSAPROTOCOL_INFOA) + 1);
    length = static_cast<DWORD>(catalogue.SizeInBytes());
    count = WSAEnumProtocolsA(nullptr, catalogue.data(), &length);
    if (count == SOCKET_ERROR)
        throw Socket::Err(INVALID_SOCKET, "WSAEnumProtocols - second call", WSAGetLastError());
    return catalogue;
}

} // namespace

void Socket::Create(int nType)
{
    socket_t s = INVALID_SOCKET;
    const char* operation = "socket";
    if (nType != SOCK_STREAM) {
        s = socket(AF_INET, nType, 0);
    } else {
        int count = 0;
        SecBlock<WSAPROTOCOL_INFOA> catalogue = ReadCatalogue(count);
        const TcpSocketChoice choice = ChooseTcpProvider(catalogue.data(), static_cast<std::size_t>(count));
        if (choice.entry >= 0) {
            operation = "WSASocket";
            s = WSASocketA(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &catalogue[choice.entry], 0,
                           WSA_FLAG_OVERLAPPED);
        } else {
            s = socket(AF_INET, SOCK_STREAM, choice.protocol);
        }
    }
    if (s == INVALID_SOCKET)
        throw Err(s, operation, GetLastError());
    AttachSocket(s, true);
}

} // namespace CryptoPP
