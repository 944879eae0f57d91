// The exceptions of the console-screen viewer: an error packet from the peer, a packet shorter
// than its fields, a failed Windows or Windows Sockets call, and a screen size the console cannot hold.
#pragma once

#include "foundation/Exceptions.h"

namespace xol {

// The peer sent an error packet; the message is its text.
class XolErrorPacket : public WException {
public:
    explicit XolErrorPacket(const widestring& text) : WException(text) {}
};

// "Unexpected end of packet".
class XolDecodeError : public TException {
public:
    XolDecodeError();
};

// "The system function <call> failed: <description of the code>".
class XolSystemError : public SystemError {
public:
    XolSystemError(const char* callName, DWORD code);
};

// Columns or rows beyond the console's limit, or more cells than a screen holds, from the peer or
// the command line.
class XolScreenSizeError : public AException {
public:
    XolScreenSizeError(std::uint64_t columns, std::uint64_t rows);
};

} // namespace xol
