/*
 * Looks a service up with the reentrant getservbyname_r on a stack buffer, and turns the port from
 * network to host byte order.
 */
#include "network/service_port.h"

#include <netdb.h>

namespace platform::posix {

bool ServicePort(const char* name, const char* protocol, std::uint16_t& port)
{
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r(name, protocol, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr)
        return false;
    port = ntohs(static_cast<std::uint16_t>(found->s_port));
    return true;
}

} // namespace platform::posix
