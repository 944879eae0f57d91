// The closing line of a session that a socket failure ended.
#pragma once

#include "cryptopp_network/socket.h"

#include <string>

// The line for the failure's Winsock code, in the ANSI code page: its own for a connection aborted or
// timed out, else the failure's text and the system's text for the code.
std::string SocketEndLine(const CryptoPP::Socket::Err& failure);
