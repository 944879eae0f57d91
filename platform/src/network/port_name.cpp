// Socket::PortNameToNumber: port texts of configuration files, through the services database.
#include "cryptopp_network/socket.h"

#include "network/service_port.h"

#include <cstdlib>
#include <string>

namespace CryptoPP {

unsigned short Socket::PortNameToNumber(const char* name, const char* protocol)
{
    const int port = std::atoi(name);
    if (std::to_string(port) == name)
        return static_cast<unsigned short>(port);
    std::uint16_t service = 0;
    if (!platform::posix::ServicePort(name, protocol, service))
        throw Err(INVALID_SOCKET, "getservbyname", SOCKET_ERROR);
    return service;
}

} // namespace CryptoPP
