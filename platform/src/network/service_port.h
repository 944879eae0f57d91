// The services database in plain types, so that Winsock translation units need not see the
// system's socket headers.
#pragma once

#include <cstdint>

namespace platform::posix {

// False when the database has no service of that name for the protocol; port in host order.
bool ServicePort(const char* name, const char* protocol, std::uint16_t& port);

} // namespace platform::posix
